// Where things go in the desktop window: the phone frame (the 720 x 1280
// scene, scaled to fit and kept at 9:16) and the hoop strip beside it, and
// the mapping between window pixels and scene units. No SDL here.
#pragma once

#include "engine/widgets.h"

namespace desktop {

constexpr float kSceneWidth = 720;
constexpr float kSceneHeight = 1280;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct ViewLayout {
    PixelRect phone; // where the scene is drawn
    PixelRect strip; // the simulated hoop's displays
    float scale = 1; // window pixels per scene unit

    // The layout for a window of this size: the strip takes a fixed share
    // of the width on the right, the phone frame the largest 9:16 rectangle
    // that fits in the rest, centred.
    static ViewLayout forWindow(int width, int height);

    // Scene units to phone-frame pixels (relative to the frame's corner).
    PixelRect toFrame(const engine::Rect& r) const;
    // A window pixel to scene units; false outside the phone frame.
    bool toScene(int wx, int wy, float* sx, float* sy) const;
};

// The default window: phone frame 450 x 800 and the strip.
constexpr int kDefaultWindowWidth = 630;
constexpr int kDefaultWindowHeight = 800;

// A widget's rectangle in scene units: its own rect moved by every ancestor's.
engine::Rect absoluteRect(const engine::Widget& w);

// A pop-up: a panel at the top of the scene that is inset from both sides
// of the frame (the dialogs: settings, about, pause, the lost panels, ...),
// where screens span the frame's whole width.
bool isPopUp(const engine::Widget& w);

} // namespace desktop
