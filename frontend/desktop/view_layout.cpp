/*
 * Splits the window into the phone frame and the strip, and converts between window pixels and
 * scene units with the single scale that forWindow() computes. The two widget helpers work in
 * scene units and need no layout.
 */
#include "frontend/desktop/view_layout.h"

#include <algorithm>
#include <cmath>

namespace desktop {

ViewLayout ViewLayout::forWindow(int width, int height) {
    ViewLayout v;
    // With at least 2 pixels of width, the strip and the phone's room get 1 each, and the clamp
    // below has a valid range.
    width = std::max(width, 2);
    height = std::max(height, 2);
    // The strip is 2/7 of the default window's width; it keeps that share
    // of the width but never takes more than the phone frame would lose.
    int stripW = std::clamp(width * 2 / 7, 1, width - 1);
    int room = width - stripW;
    int phoneH = height;
    int phoneW = static_cast<int>(std::lround(phoneH * kSceneWidth / kSceneHeight));
    // At 630 x 800 the room is 450 and the width fits exactly. At 400 x 800 the room is 286, so
    // the height drops to 508.
    if (phoneW > room) {
        phoneW = room;
        phoneH = static_cast<int>(std::lround(phoneW * kSceneHeight / kSceneWidth));
    }
    phoneW = std::max(phoneW, 1);
    phoneH = std::max(phoneH, 1);
    v.phone = {(room - phoneW) / 2, (height - phoneH) / 2, phoneW, phoneH};
    v.strip = {room, 0, stripW, height};
    v.scale = phoneW / kSceneWidth;
    return v;
}

PixelRect ViewLayout::toFrame(const engine::Rect& r) const {
    // Edges are rounded, not sizes, so rectangles that touch in the scene still touch in pixels.
    int x0 = static_cast<int>(std::lround(r.x * scale));
    int y0 = static_cast<int>(std::lround(r.y * scale));
    int x1 = static_cast<int>(std::lround((r.x + r.w) * scale));
    int y1 = static_cast<int>(std::lround((r.y + r.h) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ViewLayout::toScene(int wx, int wy, float* sx, float* sy) const {
    if (!phone.contains(wx, wy) || scale <= 0) return false;
    *sx = (wx - phone.x + 0.5f) / scale;
    *sy = (wy - phone.y + 0.5f) / scale;
    return true;
}

bool isPopUp(const engine::Widget& w) {
    const engine::Widget* parent = w.parent();
    return w.kind() == engine::WidgetKind::Panel && parent && !parent->parent() && w.rect.x > 0 &&
           w.rect.x + w.rect.w < kSceneWidth;
}

engine::Rect absoluteRect(const engine::Widget& w) {
    engine::Rect r = w.rect;
    for (const engine::Widget* p = w.parent(); p; p = p->parent()) {
        r.x += p->rect.x;
        r.y += p->rect.y;
    }
    return r;
}

} // namespace desktop
