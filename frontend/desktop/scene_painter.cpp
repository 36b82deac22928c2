/*
 * Walks the widget tree in two ways with the same skips and offsets. collect() flattens it into
 * items with a hash and a pixel rect, repaintArea() compares two such lists and yields the areas
 * that differ, and paint() draws the tree through a stack of clips. Both walks place text with
 * textRect(), so the area marked for repainting is where the glyphs land. In an area paint the
 * background is laid late: the drawing helpers call clearArea() before they first touch the
 * target. Toggle labels that leave their rect are remembered by paint() and widen the items of the
 * next collect().
 */
#include "frontend/desktop/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace desktop {

using engine::Color;
using engine::TextAlign;
using engine::Widget;
using engine::WidgetKind;

namespace {

constexpr Color kInk{0.11f, 0.13f, 0.16f, 1};
constexpr Color kPlaceholder{0.52f, 0.55f, 0.6f, 1};
constexpr Color kEdge{0.35f, 0.42f, 0.5f, 1};
constexpr Color kFocusEdge{0.95f, 0.61f, 0.07f, 1};
constexpr Color kButtonFace{0.18f, 0.49f, 0.82f, 1};
constexpr Color kOn{0.18f, 0.62f, 0.31f, 1};
constexpr Color kSelected{0.84f, 0.9f, 0.96f, 1};

// White doubles as "no colour set": a button without a picture whose colour is white gets
// kButtonFace, so a plain white face cannot be asked for this way.
bool isDefault(const Color& c) { return c == Color::white(); }

// Relative luminance (sRGB) and the contrast ratio between two luminances.
float luminance(const Color& c) {
    // Undoes the sRGB transfer curve, because the weights below hold for linear light. Black gives
    // 0 and white 1.
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// The label ink for a face: white, unless the face is so light that white
// reads poorly on it (the orange buttons: about 2.2:1) and the dark ink
// reads better; then the dark ink, on every such face alike.
Color labelInk(const Color& face) {
    // White reaches 3:1 up to a face luminance of 0.30 (1.05 / 0.35). kButtonFace has about 0.20,
    // which gives 1.05 / 0.25, about 4.2:1, so its label stays white.
    const float l = luminance(face);
    const float onWhite = contrast(l, 1.0f);
    return onWhite >= 3.0f || onWhite >= contrast(l, luminance(kInk)) ? Color::white() : kInk;
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The dimming laid over the frame behind a shown pop-up.
constexpr Color kBehindPopUp{0, 0, 0, 0.55f};

// Lowers the alpha as well as the colour: an opaque face ends at alpha 0.7, so what lies under a
// disabled widget shows through a little.
Color dim(Color c) { return {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.7f}; }

// An xor-then-multiply hash over bytes, in the manner of FNV-1a. The result depends on the order
// of the calls, and it is compared within one run of the program, so native byte order does no
// harm.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the object's raw bytes, so T must have no padding (its content is not defined) and
    // must not own data elsewhere: a pointer counts by its address, and a std::string has to go
    // through str().
    template <class T> void val(const T& v) { bytes(&v, sizeof v); }
    void str(const std::string& s) {
        // The length goes in first, so that neighbouring strings cannot trade characters
        // unnoticed: "ab" then "c" hashes differently from "a" then "bc".
        val(s.size());
        bytes(s.data(), s.size());
    }
};

// What a widget shows by itself (its children are items of their own).
uint64_t ownHash(Widget& w, float x, float y) {
    // x and y are absolute, so moving a parent changes the hashes of its shown descendants too.
    // All positions are in scene units: a change of the layout's scale or offset alone does not
    // show in the hash.
    Hasher h;
    h.val(x);
    h.val(y);
    h.val(w.rect.w);
    h.val(w.rect.h);
    h.val(w.color);
    h.val(w.interactable);
    switch (w.kind()) {
    case WidgetKind::Panel: h.str(static_cast<engine::Panel&>(w).sprite); break;
    case WidgetKind::Text: {
        auto& t = static_cast<engine::Text&>(w);
        h.str(t.text);
        h.val(t.fontSize);
        h.val(t.align);
        break;
    }
    case WidgetKind::Image: {
        auto& i = static_cast<engine::Image&>(w);
        h.str(i.sprite);
        // The picture counts by address and its pixels are not read, so new pixels written behind
        // the same pointer do not change the hash.
        h.val(i.texture.get());
        break;
    }
    case WidgetKind::Button: {
        auto& b = static_cast<engine::Button&>(w);
        h.str(b.label);
        h.str(b.sprite);
        h.val(b.texture.get());
        break;
    }
    case WidgetKind::InputField: {
        auto& f = static_cast<engine::InputField&>(w);
        h.str(f.text);
        h.str(f.placeholder);
        h.val(f.password);
        h.val(f.fontSize);
        break;
    }
    case WidgetKind::Dropdown: {
        auto& d = static_cast<engine::Dropdown&>(w);
        h.val(d.value);
        h.val(d.options.size());
        // The value may lie outside the options, in which case paintWidget() draws no text either.
        // Hashing the option's text as well catches an option that is renamed while it stays
        // selected.
        if (d.value >= 0 && d.value < static_cast<int>(d.options.size())) h.str(d.options[d.value]);
        break;
    }
    case WidgetKind::Toggle: {
        auto& t = static_cast<engine::Toggle&>(w);
        h.val(t.isOn);
        h.str(t.label);
        break;
    }
    case WidgetKind::ListView: h.val(static_cast<engine::ListView&>(w).scrollOffset()); break;
    }
    return h.h;
}

// Must visit the same widgets in the same order as paintWidget(). (ox, oy) is the parent's
// absolute origin in scene units. A hidden widget adds no item, so showing or hiding one changes
// the length of the list, which repaintArea() answers with a whole repaint.
void collectWidget(Widget& w, float ox, float oy, const ViewLayout& layout, std::vector<PaintItem>& out,
                   const std::function<uint64_t(Widget&)>& extra,
                   const std::function<PixelRect(Widget&, const PixelRect&)>& drawnRect) {
    if (!w.activeSelf() || w.isTemplate) return;
    float x = ox + w.rect.x, y = oy + w.rect.y;
    PixelRect r = drawnRect(w, layout.toFrame({x, y, w.rect.w, w.rect.h}));
    out.push_back({&w, ownHash(w, x, y) ^ extra(w), r});
    if (w.kind() == WidgetKind::ListView) {
        for (auto& v : static_cast<engine::ListView&>(w).visibleRows())
            collectWidget(*v.row, x, y, layout, out, extra, drawnRect);
        return;
    }
    for (auto& c : w.children())
        collectWidget(*c, x, y, layout, out, extra, drawnRect);
}

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

} // namespace

void ScenePainter::collect(const ViewLayout& layout, const InputRouter& input, bool caretOn,
                           std::vector<PaintItem>& out) const {
    out.clear();
    if (!eng_.hasScene()) return;
    // Entries are keyed by widget address and can outlive their widget. That is harmless when an
    // address is reused, because the stored key is a hash of the content; clearing the map merely
    // costs new lookups.
    if (textPlaces_.size() > 4096) textPlaces_.clear(); // widgets come and go
    // The focused field shows the caret, the open dropdown its frame.
    auto extra = [&](Widget& w) -> uint64_t {
        // The two caret values differ from each other and from 0, so gaining focus, losing it and
        // each blink all change the field's hash.
        if (&w == input.focused()) return caretOn ? 0x9e3779b97f4a7c15ull : 0x7f4a7c159e3779b9ull;
        if (&w == input.openDropdown()) return 0x51ed270b27d4eb2full;
        return 0;
    };
    // A text draws only its glyphs: that is what changes when it does. Where
    // they go depends on nothing but what is hashed here, so it is looked up
    // again only when one of those changes.
    auto drawnRect = [&](Widget& w, const PixelRect& box) -> PixelRect {
        if (w.kind() == WidgetKind::Text) {
            auto& t = static_cast<engine::Text&>(w);
            // Must round as px() in paintWidget() does; otherwise the rect collected here could
            // differ from the one the glyphs are painted in.
            const int px =
                std::max(1, static_cast<int>(std::lround(static_cast<float>(t.fontSize) * layout.scale)));
            Hasher h;
            h.str(t.text);
            h.val(px);
            h.val(t.align);
            h.val(box);
            // Placement depends on whether the text is visible at all, not on its colour. A change
            // from red to blue keeps the stored place, while ownHash() still reports the item as
            // changed.
            h.val(t.color.a > 0);
            TextPlace& place = textPlaces_[&w];
            // Key 0 marks an entry just created. A real hash of 0 would simply be worked out again
            // on each call.
            if (place.key != h.h || place.key == 0) {
                place.key = h.h;
                place.rect = textRect(t.text, box, px, t.align, t.color, false, true, nullptr);
            }
            return place.rect;
        }
        if (auto it = extents_.find(&w); it != extents_.end()) return it->second;
        return box;
    };
    collectWidget(eng_.scene().root(), 0, 0, layout, out, extra, drawnRect);
    if (input.openDropdown()) {
        OptionList o = input.optionList();
        Hasher h;
        h.val(input.revision());
        h.val(o.first);
        h.val(input.openDropdown()->value);
        // Comes last because the list is painted over everything else. It has the router's address
        // in place of a widget's, and opening or closing the list changes the number of items, so
        // the whole frame is repainted.
        out.push_back({&input, h.h, layout.toFrame(o.rect)});
    }
}

namespace {

// The comparisons include equality, so rects that merely share an edge count: x 0 to 10 and x 10
// to 15 touch. clippedAway() is stricter, since a shared edge has no pixels in common.
bool touches(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

long long areaOf(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

} // namespace

// Compares the lists position by position, so a reordering counts as different widgets. `areas`
// must not be null, and it is left empty for None and Whole.
Repaint repaintArea(const std::vector<PaintItem>& before, const std::vector<PaintItem>& now,
                    std::vector<PixelRect>* areas, size_t maxAreas) {
    areas->clear();
    if (before.size() != now.size()) return Repaint::Whole;
    std::vector<SDL_Rect> acc;
    auto add = [&](const PixelRect& r) {
        SDL_Rect q{r.x, r.y, std::max(0, r.w), std::max(0, r.h)};
        // An empty text has no pixels to repaint. When the changed items have nothing but such
        // rects, the result is Repaint::None.
        if (q.w == 0 || q.h == 0) return;
        // Merge with every rect it touches, and again with what the merged one touches.
        for (size_t i = 0; i < acc.size();) {
            if (touches(acc[i], q)) {
                SDL_UnionRect(&acc[i], &q, &q);
                // Order does not matter, so the last rect fills the gap. The scan then starts
                // over, because the grown q may touch rects it had already passed; once it ends,
                // no two rects in `acc` touch.
                acc[i] = acc.back();
                acc.pop_back();
                i = 0;
            } else {
                ++i;
            }
        }
        acc.push_back(q);
    };
    for (size_t i = 0; i < now.size(); ++i) {
        if (before[i].widget != now[i].widget) return Repaint::Whole;
        if (before[i].hash == now[i].hash) continue;
        add(before[i].rect);
        add(now[i].rect);
    }
    if (acc.empty()) return Repaint::None;
    // Treating a limit of 0 as 1 means there are at least two rects whenever the loop body runs,
    // so a pair to merge exists.
    while (acc.size() > std::max<size_t>(1, maxAreas)) {
        // Merge the pair whose union adds the least.
        size_t bi = 0, bj = 1;
        long long best = -1;
        for (size_t i = 0; i < acc.size(); ++i)
            for (size_t j = i + 1; j < acc.size(); ++j) {
                SDL_Rect u;
                SDL_UnionRect(&acc[i], &acc[j], &u);
                // The pixels that would be repainted needlessly. Two 10 x 10 rects with a gap of
                // 10 between them have a 30 x 10 union: 300 - 100 - 100 = 100.
                const long long extra = areaOf(u) - areaOf(acc[i]) - areaOf(acc[j]);
                if (best < 0 || extra < best) best = extra, bi = i, bj = j;
            }
        // The union may now overlap a third rect. paint() copes with that, as it draws each area
        // anew on its own background. bj is greater than bi, so the erase below leaves the merged
        // rect in its place.
        SDL_UnionRect(&acc[bi], &acc[bj], &acc[bi]);
        acc.erase(acc.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    for (const SDL_Rect& q : acc)
        areas->push_back({q.x, q.y, q.w, q.h});
    return Repaint::Area;
}

// Intersects with the clip around it, so a nested clip can narrow the drawing but not widen it. An
// empty overlap is pushed too, which keeps every push matched by one popClip(). SDL copies the
// rect, so the vector may reallocate later.
void ScenePainter::pushClip(const PixelRect& r) {
    SDL_Rect c = toSdl(r);
    if (!clips_.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&clips_.back(), &c, &out)) out = {c.x, c.y, 0, 0};
        c = out;
    }
    clips_.push_back(c);
    SDL_RenderSetClipRect(r_, &clips_.back());
}

// Needs an earlier pushClip(). With the stack empty again, the null rect turns clipping off.
void ScenePainter::popClip() {
    clips_.pop_back();
    SDL_RenderSetClipRect(r_, clips_.empty() ? nullptr : &clips_.back());
}

bool ScenePainter::clippedAway(const PixelRect& r) const {
    if (clips_.empty()) return false;
    const SDL_Rect& c = clips_.back();
    return r.x >= c.x + c.w || c.x >= r.x + r.w || r.y >= c.y + c.h || c.y >= r.y + r.h;
}

// clips_.front() is the area itself, pushed first by paint(), and clips_.back() is the clip in
// force, which is restored at the end. The flag is raised for area paints alone, so the stack is
// not empty here.
void ScenePainter::clearArea() {
    if (!areaUncleared_) return;
    areaUncleared_ = false;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, background_.r, background_.g, background_.b, 255);
    // All of the area, also when the first thing drawn on it is inside a narrower clip.
    SDL_RenderSetClipRect(r_, &clips_.front());
    SDL_RenderFillRect(r_, &clips_.front());
    SDL_RenderSetClipRect(r_, &clips_.back());
}

void ScenePainter::fill(const PixelRect& r, const Color& c) {
    // These tests come before clearArea(), so a fill that shows nothing leaves the area open for
    // the quicker text path in text(). clearArea() in turn must run before the colour and blend
    // mode are set, because it changes both.
    if (c.a <= 0 || r.w <= 0 || r.h <= 0 || clippedAway(r)) return;
    clearArea();
    SDL_Color s = desktop::toSdl(c);
    // Opaque fills need no blending (much cheaper in the software renderer).
    SDL_SetRenderDrawBlendMode(r_, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, s.r, s.g, s.b, s.a);
    SDL_Rect q = toSdl(r);
    SDL_RenderFillRect(r_, &q);
}

// The side bars stop short of the top and bottom ones, so a translucent colour is not blended
// twice in the corners. For 100 x 40 and width 2: two bars of 100 x 2 and two of 2 x 36. Bars
// without height are dropped by fill().
void ScenePainter::frame(const PixelRect& r, const Color& c, int width) {
    fill({r.x, r.y, r.w, width}, c);
    fill({r.x, r.y + r.h - width, r.w, width}, c);
    fill({r.x, r.y + width, width, r.h - 2 * width}, c);
    fill({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, c);
}

void ScenePainter::picture(const CachedTexture& t, const PixelRect& d, const Color& tint, bool sliced) {
    if (!t.texture || d.w <= 0 || d.h <= 0 || clippedAway(d)) return;
    clearArea();
    CachedTexture f = textures_.fitted(t, d.w, d.h, sliced);
    SDL_Color s = desktop::toSdl(tint);
    // The tint is state kept on the cached texture, which other widgets may share, so both values
    // are set before each copy.
    SDL_SetTextureColorMod(f.texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(f.texture, s.a);
    drawPicture(r_, f, toSdl(d), sliced);
}

PixelRect ScenePainter::textRect(const std::string& s, const PixelRect& box, int px, TextAlign align,
                                 const Color& c, bool bold, bool wrap, CachedTexture* out) const {
    // `out` is not written on this path, so callers must go by the returned width before they use
    // the run.
    if (s.empty() || c.a <= 0 || px < 3) return {box.x, box.y, 0, 0};
    // A wrap width of 0 would mean no wrapping, so a box without width still asks for 1.
    CachedTexture run = texts_.run(s, px, wrap ? std::max(1, box.w) : 0, align, bold);
    if (out) *out = run;
    if (!run.drawable()) return {box.x, box.y, 0, 0};
    int x = box.x;
    if (align == TextAlign::Center)
        x = box.x + (box.w - run.width) / 2;
    else if (align == TextAlign::Right)
        x = box.x + box.w - run.width;
    // Centred vertically; a text taller than its rect starts at the top.
    int y = run.height <= box.h ? box.y + (box.h - run.height) / 2 : box.y;
    return {x + run.inkX, y + run.inkY, run.inkW, run.inkH};
}

int ScenePainter::text(const std::string& s, const PixelRect& box, int px, TextAlign align, const Color& c,
                       bool bold, bool wrap) {
    CachedTexture run;
    const PixelRect ink = textRect(s, box, px, align, c, bold, wrap, &run);
    // Set before the clip test, so noteExtent() learns the full reach of a label even when the
    // area being painted cuts it off.
    lastText_ = ink.w > 0 ? ink : box;
    if (ink.w <= 0 || !run.drawable()) return 0;
    if (clippedAway(ink)) return run.width; // nothing of it in the area being painted
    // The run holds the inked part only: the rest of it is fully transparent.
    const SDL_Rect dst{ink.x, ink.y, ink.w, ink.h};
    // drawOverColour() writes the whole area, so it may run only while the area is the sole clip;
    // inside a narrower one it would leave the rest without background. When it returns false
    // nothing has been drawn, and the usual clear and draw follow.
    if (areaUncleared_ && clips_.size() == 1 &&
        texts_.drawOverColour(run, dst, desktop::toSdl(c), clips_.front(), background_)) {
        areaUncleared_ = false;
        return run.width;
    }
    clearArea();
    texts_.draw(run, dst, desktop::toSdl(c));
    return run.width;
}

// Reads lastText_, so it must directly follow the text() call for the label. With a box 200 wide
// and a label that ends at 230, the stored extent is 230 wide, and grew_ is set unless the last
// extent already reached that far.
void ScenePainter::noteExtent(const Widget& w, const PixelRect& box) {
    SDL_Rect a = toSdl(box), b = toSdl(lastText_), u;
    SDL_UnionRect(&a, &b, &u);
    PixelRect e{u.x, u.y, u.w, u.h};
    auto it = extents_.find(&w);
    PixelRect before = it == extents_.end() ? box : it->second;
    if (e.x < before.x || e.y < before.y || e.x + e.w > before.x + before.w ||
        e.y + e.h > before.y + before.h)
        grew_ = true;
    bool inside = e.x == box.x && e.y == box.y && e.w == box.w && e.h == box.h;
    if (inside) {
        // A label that fits again loses its entry, and collect() goes back to the widget's own
        // rect.
        if (it != extents_.end()) extents_.erase(it);
    } else {
        extents_[&w] = e;
    }
}

void ScenePainter::paint(const ViewLayout& layout, const InputRouter& input, bool caretOn,
                         const std::vector<PixelRect>* areas, SDL_Color background) {
    layout_ = &layout;
    input_ = &input;
    caretOn_ = caretOn;
    grew_ = false;
    background_ = background;
    if (areas) {
        // The whole scene is walked once per area; clippedAway() keeps what lies outside cheap.
        for (const PixelRect& area : *areas) {
            clips_.clear();
            pushClip(area);
            areaUncleared_ = true;
            paintAll();
            clearArea(); // nothing was drawn on it
        }
    } else {
        // A whole paint starts with no known extents and does not use `background`: clearArea()
        // does nothing here, so the caller provides what lies beneath.
        extents_.clear();
        clips_.clear();
        SDL_RenderSetClipRect(r_, nullptr);
        paintAll();
    }
    clips_.clear();
    SDL_RenderSetClipRect(r_, nullptr);
    // Runs once per paint() however many areas there were, so the caches count their age in
    // repaints.
    texts_.age();
    textures_.age();
}

void ScenePainter::paintAll() {
    if (eng_.hasScene()) paintWidget(eng_.scene().root(), 0, 0);
    if (input_->openDropdown()) paintOptions();
}

int ScenePainter::labelSize(const engine::Button& b) const {
    const float s = layout_->scale;
    const float wanted = b.fontSize > 0 ? static_cast<float>(b.fontSize) : std::min(b.rect.h * 0.4f, 36.0f);
    int size = std::max(1, static_cast<int>(std::lround(wanted * s)));
    const int width = texts_.width(b.label, size, true);
    const int room = std::max(1, static_cast<int>(std::lround(b.rect.w * s))) * 9 / 10;
    // One proportional step, rounded down: size 40 with a label 300 wide and room for 216 gives 40
    // * 216 / 300 = 28. The floor of 8 pixels wins over fitting, so a very long label can still be
    // too wide.
    if (width > room && width > 0) size = std::max(8, size * room / width);
    return size;
}

void ScenePainter::paintChildren(Widget& w, float ox, float oy) {
    // What is behind the first shown pop-up is dimmed.
    bool dimmed = !eng_.hasScene() || &w != &eng_.scene().root();
    for (auto& c : w.children()) {
        if (!dimmed && c->activeSelf() && !c->isTemplate && isPopUp(*c)) {
            fill({0, 0, layout_->phone.w, layout_->phone.h}, kBehindPopUp);
            dimmed = true;
        }
        paintWidget(*c, ox, oy);
    }
}

void ScenePainter::paintWidget(Widget& w, float ox, float oy) {
    if (!w.activeSelf() || w.isTemplate) return;
    // Offsets add up in scene units and are turned into pixels once per widget, so rounding does
    // not build up with depth.
    engine::Rect abs{ox + w.rect.x, oy + w.rect.y, w.rect.w, w.rect.h};
    PixelRect box = layout_->toFrame(abs);
    const float s = layout_->scale;
    auto px = [&](float units) { return std::max(1, static_cast<int>(std::lround(units * s))); };

    switch (w.kind()) {
    case WidgetKind::Panel: {
        auto& p = static_cast<engine::Panel&>(w);
        // The sprite takes precedence over the colour. When its texture is missing, picture()
        // draws nothing and the panel is not filled instead.
        if (!p.sprite.empty())
            picture(textures_.sprite(p.sprite), box, p.color, true);
        else if (paintsBackground(p))
            fill(box, p.color);
        break;
    }
    case WidgetKind::Text: {
        auto& t = static_cast<engine::Text&>(w);
        text(t.text, box, px(static_cast<float>(t.fontSize)), t.align, t.color, false, true);
        break;
    }
    case WidgetKind::Image: {
        auto& i = static_cast<engine::Image&>(w);
        CachedTexture tex = i.texture ? textures_.picture(i.texture) : CachedTexture{};
        if (!tex.texture && !i.sprite.empty()) tex = textures_.sprite(i.sprite);
        if (tex.texture)
            picture(tex, box, i.color, false);
        else if (i.sprite.empty() && !i.texture)
            fill(box, i.color);
        break;
    }
    case WidgetKind::Button: {
        auto& b = static_cast<engine::Button&>(w);
        // Leaves the switch but not the method: children may lie outside the button's box and are
        // still visited.
        if (clippedAway(box)) break; // face and label both lie inside the box
        Color face = w.interactable ? b.color : dim(b.color);
        CachedTexture tex = b.texture ? textures_.picture(b.texture) : CachedTexture{};
        if (!tex.texture && !b.sprite.empty()) tex = textures_.sprite(b.sprite);
        if (tex.texture)
            picture(tex, box, face, true);
        else
            fill(box, w.interactable ? (isDefault(b.color) ? kButtonFace : b.color)
                                     : dim(isDefault(b.color) ? kButtonFace : b.color));
        if (!b.label.empty()) {
            // Buttons side by side in a row share one label size: the
            // smallest any of them needs to fit.
            int size = labelSize(b);
            // Each button works out the shared minimum for itself, so the result does not depend
            // on drawing order: sizes 40, 28 and 33 all become 28. A row means exactly equal y and
            // height.
            if (const Widget* parent = b.parent())
                for (const auto& c : parent->children())
                    if (c.get() != &b && c->kind() == WidgetKind::Button && c->activeSelf() &&
                        c->rect.y == b.rect.y && c->rect.h == b.rect.h)
                        size = std::min(size, labelSize(static_cast<const engine::Button&>(*c)));
            // The tint multiplies the picture, so the label is judged against the picture's
            // average colour times the tint.
            const Color faceSeen = times(tex.texture ? tex.average : Color::white(),
                                         tex.texture ? face : (isDefault(b.color) ? kButtonFace : b.color));
            // A label colour the scene sets is kept; the default white becomes
            // dark where white would not read on the face.
            const Color wanted = b.labelColor == Color::white() ? labelInk(faceSeen) : b.labelColor;
            Color ink = w.interactable ? wanted : Color{0.8f, 0.8f, 0.8f, 0.8f};
            text(b.label, box, size, TextAlign::Center, ink, true, false);
        }
        break;
    }
    case WidgetKind::InputField: {
        auto& f = static_cast<engine::InputField&>(w);
        bool focused = input_->focused() == &f;
        fill(box, w.interactable ? f.color : dim(f.color));
        frame(box, focused ? kFocusEdge : kEdge, std::max(1, px(2)));
        int pad = px(14);
        PixelRect inner{box.x + pad, box.y, std::max(0, box.w - 2 * pad), box.h};
        int size = px(static_cast<float>(f.fontSize));
        std::string shown = displayedText(f);
        pushClip(inner);
        if (shown.empty()) {
            if (!focused) text(f.placeholder, inner, size, TextAlign::Left, kPlaceholder, false, false);
            if (focused && caretOn_) fill({inner.x, box.y + box.h / 4, std::max(1, px(3)), box.h / 2}, kInk);
        } else {
            int width = texts_.width(shown, size, false);
            // Keep the end of a long text, and the caret, in view.
            int shift = std::max(0, width - inner.w + px(6));
            PixelRect at{inner.x - shift, inner.y, width, inner.h};
            text(shown, at, size, TextAlign::Left, kInk, false, false);
            if (focused && caretOn_)
                fill({at.x + width + 1, box.y + box.h / 4, std::max(1, px(3)), box.h / 2}, kInk);
        }
        popClip();
        break;
    }
    case WidgetKind::Dropdown: {
        auto& d = static_cast<engine::Dropdown&>(w);
        fill(box, w.interactable ? d.color : dim(d.color));
        frame(box, input_->openDropdown() == &d ? kFocusEdge : kEdge, std::max(1, px(2)));
        int pad = px(14);
        int size = px(std::min(d.rect.h * 0.45f, 30.0f));
        PixelRect inner{box.x + pad, box.y, std::max(0, box.w - 2 * pad - px(30)), box.h};
        if (d.value >= 0 && d.value < static_cast<int>(d.options.size())) {
            pushClip(inner);
            text(d.options[d.value], inner, size, TextAlign::Left, kInk, false, false);
            popClip();
        }
        text("\xE2\x96\xBC", {box.x + box.w - pad - px(30), box.y, px(30), box.h}, size, TextAlign::Center,
             kEdge, false, false);
        break;
    }
    case WidgetKind::Toggle: {
        auto& t = static_cast<engine::Toggle&>(w);
        int side = std::max(4, box.h * 7 / 10);
        PixelRect mark{box.x, box.y + (box.h - side) / 2, side, side};
        fill(mark, t.isOn ? kOn : Color{1, 1, 1, 0.9f});
        frame(mark, kEdge, std::max(1, px(2)));
        if (t.isOn) text("\xE2\x9C\x93", mark, side * 8 / 10, TextAlign::Center, Color::white(), true, false);
        PixelRect label{mark.x + side + px(14), box.y, std::max(0, box.w - side - px(14)), box.h};
        text(t.label, label, px(std::min(t.rect.h * 0.5f, 30.0f)), TextAlign::Left,
             w.interactable ? t.color : dim(t.color), false, false);
        // The label is neither wrapped nor clipped to the box, so it can run past it. This call
        // has to stay after the label's text(), since the tick's text() sets lastText_ too.
        noteExtent(w, box);
        break;
    }
    case WidgetKind::ListView: {
        auto& l = static_cast<engine::ListView&>(w);
        // Rows that are partly scrolled out are cut at the list's edge. Their positions are
        // relative to the list, as in collectWidget().
        pushClip(box);
        for (auto& v : l.visibleRows())
            paintWidget(*v.row, abs.x, abs.y);
        popClip();
        return; // the children of a list are its row template
    }
    }
    paintChildren(w, abs.x, abs.y);
}

void ScenePainter::paintOptions() {
    engine::Dropdown* d = input_->openDropdown();
    OptionList o = input_->optionList();
    PixelRect box = layout_->toFrame(o.rect);
    fill(box, Color::white());
    // toFrame() is used here to scale a length: just the width of the result counts, not its
    // position.
    frame(box, kFocusEdge, std::max(1, layout_->toFrame({0, 0, 2, 2}).w));
    int n = static_cast<int>(d->options.size());
    int size =
        std::max(6, static_cast<int>(std::lround(std::min(o.rowHeight * 0.45f, 30.0f) * layout_->scale)));
    int pad = layout_->toFrame({0, 0, 14, 14}).w;
    pushClip(box);
    for (int i = 0; i < o.visible && o.first + i < n; ++i) {
        int index = o.first + i;
        PixelRect row = layout_->toFrame({o.rect.x, o.rect.y + i * o.rowHeight, o.rect.w, o.rowHeight});
        if (index == d->value) fill(row, kSelected);
        text(d->options[index], {row.x + pad, row.y, row.w - 2 * pad, row.h}, size, TextAlign::Left, kInk,
             false, false);
    }
    popClip();
    if (n > o.visible) {
        // Where the shown options are in the whole list.
        int barH = std::max(6, box.h * o.visible / n);
        // The bar travels over the height it does not fill. With 20 options, 5 shown and a height
        // of 200, it is 50 tall; `first` runs from 0 to 15, and at 15 the offset is 150 * 15 / 15
        // = 150, flush with the bottom.
        int barY = box.y + (box.h - barH) * o.first / std::max(1, n - o.visible);
        fill({box.x + box.w - 6, barY, 4, barH}, kEdge);
    }
}

} // namespace desktop
