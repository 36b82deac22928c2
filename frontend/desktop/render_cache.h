// What the window keeps between frames so that a frame draws only what is
// new: one texture per sprite (by name, or per picture set at run time) and
// one rendered glyph run per text, size, wrap width and alignment. Glyph runs
// not drawn for a while are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources.h"
#include "frontend/desktop/glyph_composer.h"
#include "frontend/desktop/sdl_handles.h"

namespace desktop {

constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // For a glyph run: the part that holds any ink (the rest is fully
    // transparent, so drawing or repainting just this part is enough).
    int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
    // For a glyph run: the inked part's pixels (inkW x inkH, ARGB8888, rows
    // packed), for blending without the texture.
    const Uint32* ink = nullptr;
    void* run = nullptr; // the cache's own entry (its texture is made when first needed)
    // Something to draw: a texture, or a glyph run's inked pixels.
    bool drawable() const { return texture || ink; }
    // For a sprite: its colour on average (alpha-weighted), to choose a
    // label ink that reads on it.
    engine::Color average{1, 1, 1, 1};
};

// Copies a picture into `dst` (in the current render target). A sliced
// picture much wider than tall keeps its round ends: the end caps scale
// with the height only and the middle stretches (likewise for tall ones).
void drawPicture(SDL_Renderer* renderer, const CachedTexture& t, const SDL_Rect& dst, bool sliced);

// Blends w x h pixels of `src` tinted by `tint` over `dst` (both ARGB8888,
// pitches in pixels) with the arithmetic of SDL's generic blit for a
// colour-modulated, alpha-blended copy.
void blendTinted(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, SDL_Color tint);

class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, engine::Resources& resources)
        : renderer_(renderer), resources_(resources) {}
    // The sprite's texture; a null texture when the resource is missing.
    CachedTexture sprite(const std::string& name);
    // A picture set at run time (an engine::Sprite behind the pointer).
    CachedTexture picture(const std::shared_ptr<const void>& sprite);
    // The picture already scaled (and sliced) to w x h, made once, so that
    // each repaint is a plain copy; the source itself when no texture can be made.
    CachedTexture fitted(const CachedTexture& src, int w, int h, bool sliced);
    // After a repaint: drops pictures no longer held by anyone and fitted
    // copies not drawn for a while.
    void age(int repaints = 90);
    size_t size() const { return byName_.size() + pictures_.size() + fitted_.size(); }

private:
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
        engine::Color average{1, 1, 1, 1};
    };
    Entry make(const engine::Sprite& s);
    SDL_Renderer* renderer_;
    engine::Resources& resources_;
    std::unordered_map<std::string, Entry> byName_;
    struct Picture {
        std::weak_ptr<const void> owner;
        Entry entry;
    };
    std::unordered_map<const void*, Picture> pictures_;
    struct Fitted {
        TexturePtr texture;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Fitted> fitted_;
    uint64_t tick_ = 0;
};

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    bool hasFont() const { return !regularPath_.empty(); }

    // White glyphs (colour them with SDL_SetTextureColorMod), wrapped at
    // `wrapWidth` pixels (0: only at line breaks) and aligned within that width.
    CachedTexture run(const std::string& text, int pixelSize, int wrapWidth, engine::TextAlign align,
                      bool bold);
    // Draws a run (its inked part at `dst`, the same size) tinted, into the
    // current render target within its clip. A tint on SDL's software
    // renderer goes through SDL's generic per-pixel blit, which is slow; the
    // same arithmetic is done here instead, over the pixels read back from
    // the target, when a check on first use found it gives SDL's pixels
    // exactly (else, and on other renderers, SDL draws it).
    void draw(const CachedTexture& run, const SDL_Rect& dst, SDL_Color tint);
    // The same where the target is to hold `below` (opaque) everywhere in
    // `area` (within the clip) before the run: the area is written whole,
    // the colour with the run blended over it, with no fill and no
    // read-back. False, having drawn nothing, where SDL would draw the run.
    bool drawOverColour(const CachedTexture& run, const SDL_Rect& dst, SDL_Color tint, const SDL_Rect& area,
                        SDL_Color below);
    // The run's texture (made now if it has none yet).
    SDL_Texture* texture(const CachedTexture& run);
    // Whether draw() blends tinted runs itself (tests compare both ways).
    bool blendsItself();
    void setBlendsItself(bool on) { ownBlend_ = on ? 1 : 0; }
    // Lines put together from single glyphs so far (the rest SDL_ttf renders whole).
    size_t composedLines() const { return composer_.composed(); }
    // Width in pixels of one line of text.
    int width(const std::string& text, int pixelSize, bool bold);
    // Drops the runs that were not drawn in the last `frames` calls.
    void age(int frames = 90);
    size_t size() const { return runs_.size(); }

private:
    TTF_Font* font(int pixelSize, bool bold);
    bool ownBlendMatchesSdl();
    // The streaming texture that takes blended pixels, at least area.w x area.h.
    bool blendedRoom(const SDL_Rect& area);
    // Puts the blended pixels in `below_` (area.w x area.h) onto the target at `area`.
    void writeBlended(const SDL_Rect& area);
    SDL_Renderer* renderer_;
    int ownBlend_ = -1;         // -1: not checked yet
    std::vector<Uint32> below_; // the target's pixels under a run being drawn
    Uint32 over_[256] = {};     // a white pixel of each alpha blended over one colour in one tint
    uint64_t overKey_ = ~uint64_t{0};
    TexturePtr blended_; // streaming: the blended pixels on their way back
    int blendedW_ = 0, blendedH_ = 0;
    std::string regularPath_, boldPath_;
    std::unordered_map<int, FontPtr> fonts_; // key: size * 2 + bold
    struct Run {
        TexturePtr texture;
        int width = 0, height = 0;
        int inkX = 0, inkY = 0, inkW = 0, inkH = 0;
        std::vector<Uint32> ink;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Run> runs_;
    uint64_t tick_ = 0;
    GlyphComposer composer_;
    CachedTexture made(Run& r);
};

} // namespace desktop
