// Input events put on the window system's queue, as a person's would arrive:
// the window's own event loop takes them at its next pumpEvents. For the
// window tests and for demos; coordinates are window pixels.
#pragma once

#include <string>

namespace desktop::synthetic {

void mouseDown(int x, int y);
void mouseMove(int x, int y);
void mouseUp(int x, int y);
void click(int x, int y);
void wheel(int x, int y, int notches);
// A key by its SDL key name ("Space", "Return", "`", "O", "Backspace").
void key(const std::string& name);
// Text typed on the keyboard (what arrives after the key events).
void text(const std::string& utf8);
// A file dropped onto the window from a file manager.
void dropFile(const std::string& path);

// The same input as real X events (the XTest extension, loaded at run
// time): the X server delivers them to the window as it would a person's,
// and SDL turns them into its events itself, a key's typed character
// included. For the window tests under Xvfb; coordinates are window pixels.
namespace x11 {
// False off X11, or without libXtst or the extension.
bool available();
void mouseMove(int x, int y);
void click(int x, int y);
void wheel(int x, int y, int notches);
// A key by its SDL key name ("Space", "Return", "Escape", "O", "R"); the
// window gets the keyboard focus first.
void key(const std::string& name);
} // namespace x11

} // namespace desktop::synthetic
