// Draws the shown widgets of the scene in scene order into the phone
// frame: panels (colour, sprite), texts (colour, size, alignment, wrapped
// inside their rect), images (sprite or run-time picture, tinted), buttons
// (face, label; greyed when not interactable), input fields (caret, masked
// passwords), dropdowns and their open option list, toggles, and list views
// clipped to their rect. collect() lists what would be drawn, so that a
// frame repaints only the area of the widgets that changed.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "frontend/desktop/input_router.h"
#include "frontend/desktop/render_cache.h"
#include "frontend/desktop/view_layout.h"

namespace desktop {

// One widget as drawn: which, a hash of what it shows, and where (pixels:
// for a text, where its glyphs go, which is often far less than its rect).
struct PaintItem {
    const void* widget = nullptr;
    uint64_t hash = 0;
    PixelRect rect;
};

// The pixels to paint again between two lists of items: nothing when they
// are equal, the whole frame when different widgets are shown, else the old
// and new rects of the items that changed, as a few areas (rects that
// overlap or touch are merged; when more than `maxAreas` remain, the
// closest are merged until they fit).
enum class Repaint { None, Area, Whole };
Repaint repaintArea(const std::vector<PaintItem>& before, const std::vector<PaintItem>& now,
                    std::vector<PixelRect>* areas, size_t maxAreas = 4);

class ScenePainter {
public:
    ScenePainter(SDL_Renderer* renderer, engine::Engine& eng, TextureCache& textures, TextCache& texts)
        : r_(renderer), eng_(eng), textures_(textures), texts_(texts) {}

    // Paints into the current render target; (0, 0) is the scene's top
    // left. With `areas`, only those parts are painted, each on `background`
    // (opaque; the rest stays as it is).
    void paint(const ViewLayout& layout, const InputRouter& input, bool caretOn,
               const std::vector<PixelRect>* areas = nullptr, SDL_Color background = {0, 0, 0, 255});
    // Every item paint() would draw, in drawing order. A toggle whose label
    // spilled out of its rect when last painted counts with all it covered.
    void collect(const ViewLayout& layout, const InputRouter& input, bool caretOn,
                 std::vector<PaintItem>& out) const;
    // The last paint drew a toggle's label further out of its rect than
    // before: an area repaint may have cut it, and the whole frame needs painting.
    bool spilledFurther() const { return grew_; }

private:
    void paintWidget(engine::Widget& w, float ox, float oy);
    void paintChildren(engine::Widget& w, float ox, float oy);
    void paintAll();
    // The label size a button needs for its label to fit (pixels).
    int labelSize(const engine::Button& b) const;
    void paintOptions();
    void fill(const PixelRect& r, const engine::Color& c);
    void frame(const PixelRect& r, const engine::Color& c, int width);
    void picture(const CachedTexture& t, const PixelRect& dst, const engine::Color& tint, bool sliced);
    // Where text() would put the glyphs, and the run it would draw.
    PixelRect textRect(const std::string& s, const PixelRect& box, int px, engine::TextAlign align,
                       const engine::Color& c, bool bold, bool wrap, CachedTexture* run) const;
    // Draws text in the rect; returns the pixel width of the run drawn.
    int text(const std::string& s, const PixelRect& box, int px, engine::TextAlign align,
             const engine::Color& c, bool bold, bool wrap);
    void noteExtent(const engine::Widget& w, const PixelRect& box);
    // Nothing of `r` is inside the clip: drawing it would change no pixel.
    bool clippedAway(const PixelRect& r) const;
    void pushClip(const PixelRect& r);
    void popClip();
    // The area being painted still holds what was there: it gets its
    // background before anything is drawn on it. A tinted text drawn first
    // is blended over the background colour itself instead, written with it
    // as one piece: no fill and no read-back.
    void clearArea();

    bool areaUncleared_ = false;
    SDL_Color background_{0, 0, 0, 255};

    SDL_Renderer* r_;
    engine::Engine& eng_;
    TextureCache& textures_;
    TextCache& texts_;
    const ViewLayout* layout_ = nullptr;
    const InputRouter* input_ = nullptr;
    bool caretOn_ = false;
    std::vector<SDL_Rect> clips_;
    PixelRect lastText_;                                 // where the last text() call drew
    std::unordered_map<const void*, PixelRect> extents_; // widgets drawn beyond their rect
    struct TextPlace {
        uint64_t key = 0; // hash of what decides where the glyphs go
        PixelRect rect;
    };
    mutable std::unordered_map<const void*, TextPlace> textPlaces_; // by text widget
    bool grew_ = false;
};

} // namespace desktop
