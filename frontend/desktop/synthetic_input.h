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

} // namespace desktop::synthetic
