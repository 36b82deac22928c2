// The desktop window: the phone frame that shows every screen of the scene,
// the simulated hoop's strip beside it, the debug console, and the SDL_mixer
// audio backend. It runs the app's frames on the wall clock at the target
// frame rate; input reaches the widgets between frames, on the main thread.
// Tests and benchmarks step it themselves (pumpEvents, frame, draw).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/desktop/view_layout.h"

class HoopApp;

namespace desktop {

struct DesktopOptions {
    int width = kDefaultWindowWidth;
    int height = kDefaultWindowHeight;
    bool hidden = false; // no window on screen (benchmarks)
    bool audio = true;   // install the SDL_mixer backend
    std::string title = "Hoop";
};

// Main-thread time of the window's own work, for measurements.
struct WindowTiming {
    double eventsSeconds = 0; // last pumpEvents
    double drawSeconds = 0;   // last draw
    bool repainted = false;   // the last draw painted the scene again
    bool presented = false;   // the last draw put a new picture on screen
};

class DesktopWindow {
public:
    DesktopWindow(HoopApp& app, DesktopOptions options = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window (and the audio device); false with the reason when
    // there is no display.
    bool open(std::string* error);

    // Frames on the wall clock until the window is closed, the app quits or
    // `stop` becomes true.
    void run(const std::atomic<bool>* stop = nullptr);

    // One step of the loop, in this order: pumpEvents, the app's frame, draw.
    void pumpEvents();
    void draw();
    bool closed() const;

    // The next draw paints the whole frame afresh, as after a resize (tests
    // compare it with what repainting only the changes gave).
    void repaintAll();
    // The window's pixels as RGBA8 rows (drawn afresh), and as a PNG file.
    std::vector<uint8_t> readPixels(int* width, int* height);
    bool screenshot(const std::filesystem::path& png, std::string* error);

    ViewLayout layout() const;
    const WindowTiming& timing() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace desktop
