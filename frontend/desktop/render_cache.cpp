/*
 * Turns sprites and text into SDL textures and pixel arrays, keeps them under lookup keys, and
 * draws them. Picture data goes through make() once and can then be scaled once more by fitted(),
 * so a repeated draw is a plain copy. Text goes through run(), which stores a line's visible
 * pixels, and then draw() or drawOverColour(), which blend those pixels here when a self-test
 * shows that the result equals SDL's, or else use a texture made on first need. The CachedTexture
 * handed out points into a cache entry, so ask for it again each frame: age() erases entries that
 * were not asked for lately.
 */
#include "frontend/desktop/render_cache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace desktop {

namespace {
// Declared ahead because drawOverColour() uses them before the place where they are defined, next
// to the blend code they share.
void fillPixels(Uint32* to, size_t n, Uint32 colour);
void blendOverColour(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, SDL_Color tint,
                     const Uint32 whites[256]);
} // namespace

// Uploads one sprite and works out its average colour. Any failure gives an Entry without a
// texture, which the callers store like any other, so a bad sprite is not converted again on each
// request.
TextureCache::Entry TextureCache::make(const engine::Sprite& s) {
    Entry e;
    // The pixel array must hold four bytes for each pixel, or the conversion would read past its
    // end. The width is widened first so that the product is not computed in int.
    if (s.width <= 0 || s.height <= 0 || s.rgba.size() < static_cast<size_t>(s.width) * s.height * 4)
        return e;
    // ARGB8888 is the format every SDL renderer blends fastest (the
    // software one has no fast path for RGBA byte order).
    e.texture.reset(
        SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, s.width, s.height));
    if (!e.texture) return e;
    // RGBA32 names a byte order, while the texture format is a packed 32-bit word, so the channels
    // have to be reordered before the upload. Both sides are tightly packed, hence the pitch of
    // width * 4.
    std::vector<uint8_t> argb(s.rgba.size());
    SDL_ConvertPixels(s.width, s.height, SDL_PIXELFORMAT_RGBA32, s.rgba.data(), s.width * 4, kTextureFormat,
                      argb.data(), s.width * 4);
    SDL_UpdateTexture(e.texture.get(), nullptr, argb.data(), s.width * 4);
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    e.width = s.width;
    e.height = s.height;
    // The average is weighted by alpha, so colours hidden in transparent pixels do not count. An
    // opaque red pixel beside a fully transparent green one sums to (255, 0, 0) with weight 1 and
    // gives pure red; an unweighted mean would give a muddy half red, half green.
    double sum[3] = {0, 0, 0}, weight = 0;
    for (size_t i = 0; i + 3 < s.rgba.size(); i += 4) {
        const double a = s.rgba[i + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            sum[c] += a * s.rgba[i + c];
        weight += a;
    }
    // A fully transparent sprite has weight 0: it keeps the default average, and nothing is
    // divided by zero.
    if (weight > 0)
        e.average = {static_cast<float>(sum[0] / weight / 255), static_cast<float>(sum[1] / weight / 255),
                     static_cast<float>(sum[2] / weight / 255), 1};
    return e;
}

// A name that the resources do not know is stored as an empty Entry, so the lookup is not
// repeated; the result then has a null texture. age() does not touch these entries.
CachedTexture TextureCache::sprite(const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        auto s = resources_.sprite(name);
        it = byName_.emplace(name, s ? make(*s) : Entry{}).first;
    }
    CachedTexture out{it->second.texture.get(), it->second.width, it->second.height};
    out.average = it->second.average;
    return out;
}

// The pointer must really be an engine::Sprite, since the cast below is unchecked. Entries are
// keyed by its address and do not keep the sprite alive.
CachedTexture TextureCache::picture(const std::shared_ptr<const void>& sprite) {
    if (!sprite) return {};
    auto it = pictures_.find(sprite.get());
    // An address can be reused by a new sprite after the old one is freed. The expired owner
    // reveals that case, and insert_or_assign then replaces the stale texture, where emplace would
    // have kept it.
    if (it == pictures_.end() || it->second.owner.expired()) {
        Picture p{sprite, make(*static_cast<const engine::Sprite*>(sprite.get()))};
        it = pictures_.insert_or_assign(sprite.get(), std::move(p)).first;
    }
    return {it->second.entry.texture.get(), it->second.entry.width, it->second.entry.height};
}

// Pictures whose sprite is gone are dropped on each call, scaled copies only on every 30th and by
// their last use. With repaints = 60, tick 90 gives a limit of 30, so a copy last used at tick 29
// goes and one used at 30 stays.
void TextureCache::age(int repaints) {
    std::erase_if(pictures_, [](auto& kv) { return kv.second.owner.expired(); });
    ++tick_;
    if (tick_ % 30 != 0) return;
    // While the tick is still no larger than repaints the limit is 0, which drops nothing; the
    // unsigned subtraction would otherwise wrap to a huge limit and empty the cache.
    uint64_t limit = tick_ > static_cast<uint64_t>(repaints) ? tick_ - repaints : 0;
    std::erase_if(fitted_, [&](auto& kv) { return kv.second.lastUsed < limit; });
}

// Gives a copy of the texture already scaled to w by h, drawn once into a render target. When no
// copy is needed or possible (same size, an edge over 4096, creation failed) the source itself
// comes back, so the caller must still draw into its own rectangle and not rely on the returned
// size.
CachedTexture TextureCache::fitted(const CachedTexture& src, int w, int h, bool sliced) {
    if (!src.texture || w <= 0 || h <= 0 || w > 4096 || h > 4096) return src;
    if (src.width == w && src.height == h) return src;
    // Sliced and plain scalings of one texture to one size look different, so the mode is part of
    // the key.
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(src.texture)) + ',' + std::to_string(w) +
                      ',' + std::to_string(h) + (sliced ? "s" : "");
    auto it = fitted_.find(key);
    if (it == fitted_.end()) {
        TexturePtr t(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!t) return src;
        // This can run in the middle of a frame, so the current target and clip are remembered
        // here and put back after the copy. The draw colour is not: after a miss it is transparent
        // black, and a caller that fills next must set its own.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_Rect clip;
        SDL_bool clipped = SDL_RenderIsClipEnabled(renderer_);
        SDL_RenderGetClipRect(renderer_, &clip);
        SDL_SetRenderTarget(renderer_, t.get());
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // Copied as it is: the slices do not overlap, so no blending is needed.
        SDL_SetTextureColorMod(src.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(src.texture, 255);
        // Blending onto the cleared target would multiply the colour by its alpha here and again
        // when the copy is drawn. White at alpha 128 would be stored as grey 128 with alpha 128
        // and later add only about 64; copied unblended it stays 255 at alpha 128.
        SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_NONE);
        drawPicture(renderer_, src, SDL_Rect{0, 0, w, h}, sliced);
        SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        it = fitted_.emplace(std::move(key), Fitted{std::move(t), 0}).first;
    }
    // Stamped on hits and misses alike; this is what keeps a copy in use from being aged out.
    it->second.lastUsed = tick_;
    return {it->second.texture.get(), w, h};
}

// Draws the texture into d. With sliced set and a clearly different shape, the two ends along the
// longer side keep their proportions and only the middle stretches, so rounded ends stay round. A
// square source, or a shape close enough, is stretched whole.
void drawPicture(SDL_Renderer* r, const CachedTexture& t, const SDL_Rect& d, bool sliced) {
    if (!t.texture || d.w <= 0 || d.h <= 0 || t.width <= 0 || t.height <= 0) return;
    double srcAspect = static_cast<double>(t.width) / t.height, dstAspect = static_cast<double>(d.w) / d.h;
    // Shapes within 8 percent count as equal. A 300 by 100 source has aspect 3, so the margin is
    // 0.24: a target of 310 by 100 (3.1) is stretched whole, one of 600 by 100 (6) is sliced.
    bool differs = std::fabs(srcAspect - dstAspect) > 0.08 * srcAspect;
    if (sliced && differs && t.width > t.height) {
        // Each end is half the height wide, and is scaled by the height alone. For 300 by 100
        // drawn at 600 by 100 the ends are 50 wide on both sides and the middle 200 stretches to
        // 500.
        int cap = t.height / 2;
        // In a narrow target the ends share the width rather than overlap: at 60 by 100 each gets
        // 30 and the middle is left with 0.
        int capDst =
            std::min(d.w / 2, static_cast<int>(std::lround(cap * static_cast<double>(d.h) / t.height)));
        SDL_Rect s0{0, 0, cap, t.height}, s1{cap, 0, t.width - 2 * cap, t.height},
            s2{t.width - cap, 0, cap, t.height};
        SDL_Rect d0{d.x, d.y, capDst, d.h}, d1{d.x + capDst, d.y, d.w - 2 * capDst, d.h},
            d2{d.x + d.w - capDst, d.y, capDst, d.h};
        SDL_RenderCopy(r, t.texture, &s0, &d0);
        SDL_RenderCopy(r, t.texture, &s1, &d1);
        SDL_RenderCopy(r, t.texture, &s2, &d2);
        return;
    }
    // The same along the height: top and bottom ends are half the width tall and are scaled by the
    // width.
    if (sliced && differs && t.height > t.width) {
        int cap = t.width / 2;
        int capDst =
            std::min(d.h / 2, static_cast<int>(std::lround(cap * static_cast<double>(d.w) / t.width)));
        SDL_Rect s0{0, 0, t.width, cap}, s1{0, cap, t.width, t.height - 2 * cap},
            s2{0, t.height - cap, t.width, cap};
        SDL_Rect d0{d.x, d.y, d.w, capDst}, d1{d.x, d.y + capDst, d.w, d.h - 2 * capDst},
            d2{d.x, d.y + d.h - capDst, d.w, capDst};
        SDL_RenderCopy(r, t.texture, &s0, &d0);
        SDL_RenderCopy(r, t.texture, &s1, &d1);
        SDL_RenderCopy(r, t.texture, &s2, &d2);
        return;
    }
    SDL_RenderCopy(r, t.texture, nullptr, &d);
}

namespace {

// The smallest rect holding every pixel of the surface that is not fully
// transparent (nothing at all: an empty rect).
void inkBounds(SDL_Surface& s, int* x, int* y, int* w, int* h) {
    *x = *y = *w = *h = 0;
    // Without an alpha channel nothing can be called transparent, so the whole surface counts as
    // ink. A surface that cannot be locked is treated the same way.
    if (!s.format || s.format->BytesPerPixel != 4 || !s.format->Amask) {
        *w = s.w, *h = s.h;
        return;
    }
    if (SDL_MUSTLOCK(&s) && SDL_LockSurface(&s) != 0) {
        *w = s.w, *h = s.h;
        return;
    }
    const Uint32 amask = s.format->Amask;
    // Starts inside out, so that the first inked row sets all four bounds; right staying at -1
    // means that no ink was found.
    int left = s.w, right = -1, top = s.h, bottom = -1;
    for (int row = 0; row < s.h; ++row) {
        // The pitch is in bytes and may be more than four times the width, so the row is found by
        // bytes before the cast to pixels.
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + row * s.pitch);
        // From each end inwards, only as far as the bounds found so far.
        int first = 0;
        while (first < s.w && !(px[first] & amask))
            ++first;
        // An empty row must not move bottom, which otherwise simply follows the latest row with
        // ink.
        if (first == s.w) continue;
        int last = s.w - 1;
        // Pixels at or left of the right bound cannot widen it, so the scan stops there, even on a
        // transparent pixel; the max below then leaves the bound as it was.
        while (last > right && !(px[last] & amask))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, row);
        bottom = row;
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
    // Both bounds are inclusive, hence the + 1 below: ink in columns 2 to 5 gives a width of 4.
    if (right < 0) return;
    *x = left, *y = top, *w = right - left + 1, *h = bottom - top + 1;
}

// The inked part's pixels as ARGB8888, rows packed.
void inkPixels(SDL_Surface& s, int x, int y, int w, int h, std::vector<Uint32>& out) {
    // An empty result covers both "no ink" and "failed"; run() takes it as the sign to make a
    // texture from the surface instead.
    out.clear();
    if (w <= 0 || h <= 0 || !s.format) return;
    if (SDL_MUSTLOCK(&s) && SDL_LockSurface(&s) != 0) return;
    out.resize(static_cast<size_t>(w) * h);
    // Points at the top left inked pixel, while the surface's own pitch still steps from row to
    // row; the output has rows of exactly w pixels. The pixels may be read only once the surface
    // is locked, so this stays after the lock.
    const auto* from = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * s.format->BytesPerPixel;
    if (SDL_ConvertPixels(w, h, s.format->format, from, s.pitch, kTextureFormat, out.data(), w * 4) != 0)
        out.clear();
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
}

// Makes a texture of the given part of the surface, by the cheapest way that works: the whole
// surface as it is, a direct upload when the format already matches, or a copy of the part through
// a second surface. The caller owns the texture, which is null for an empty part.
SDL_Texture* inkTexture(SDL_Renderer* renderer, SDL_Surface& s, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    if (x == 0 && y == 0 && w == s.w && h == s.h) return SDL_CreateTextureFromSurface(renderer, &s);
    if (s.format->format == kTextureFormat && !SDL_MUSTLOCK(&s)) {
        // Straight from the run's pixels: one copy.
        SDL_Texture* t = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (t) {
            const auto* from = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
            // A failed upload is not final: the texture is destroyed and the slower way below is
            // tried.
            if (SDL_UpdateTexture(t, nullptr, from, s.pitch) == 0) return t;
            SDL_DestroyTexture(t);
        }
    }
    SurfacePtr part(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s.format->format));
    if (!part) return SDL_CreateTextureFromSurface(renderer, &s);
    // The part must receive colour and alpha unchanged; blending into the empty surface would
    // darken the soft glyph edges.
    SDL_SetSurfaceBlendMode(&s, SDL_BLENDMODE_NONE);
    SDL_Rect src{x, y, w, h};
    SDL_BlitSurface(&s, &src, part.get(), nullptr);
    return SDL_CreateTextureFromSurface(renderer, part.get());
}

} // namespace

// The first folder with the regular face wins. A missing bold face falls back to the regular one,
// and if no folder has the font both paths stay empty. The error_code form keeps a missing folder
// from throwing.
TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    for (const char* dir :
         {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/local/share/fonts/"}) {
        std::error_code ec;
        std::string r = std::string(dir) + "DejaVuSans.ttf", b = std::string(dir) + "DejaVuSans-Bold.ttf";
        if (std::filesystem::is_regular_file(r, ec)) {
            regularPath_ = r;
            boldPath_ = std::filesystem::is_regular_file(b, ec) ? b : r;
            break;
        }
    }
}

// Opens each size and weight once. The key puts the weight in the lowest bit, so size 20 is 40
// regular and 41 bold, and size 21 starts at 42. A font that fails to open is stored as null and
// is not tried again.
TTF_Font* TextCache::font(int pixelSize, bool bold) {
    if (!hasFont()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = fonts_.find(key);
    if (it == fonts_.end())
        it = fonts_.emplace(key, FontPtr(TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize)))
                 .first;
    return it->second.get();
}

// Finds or renders a piece of text and returns its size, the place of its ink and, where they
// could be kept, its pixels. There are three ways to render, cheapest first: glyphs put together
// by the composer, a single SDL_ttf line, and SDL_ttf's wrapped text. Empty text gives an empty
// result and no entry.
CachedTexture TextCache::run(const std::string& text, int pixelSize, int wrapWidth, engine::TextAlign align,
                             bool bold) {
    if (text.empty()) return {};
    std::string key = text;
    // The separator keeps the text apart from the numbers: without it "a1" at size 2 and "a" at
    // size 12 would begin with the same characters.
    key += '\0';
    key += std::to_string(pixelSize) + ',' + std::to_string(wrapWidth) + ',' +
           std::to_string(static_cast<int>(align)) + (bold ? "b" : "r");
    auto it = runs_.find(key);
    if (it == runs_.end()) {
        // Without a font, or if rendering fails, this empty run is stored as it is, so the failure
        // is not repeated until the entry ages out.
        Run r;
        if (TTF_Font* f = font(pixelSize, bold)) {
            TTF_SetFontWrappedAlign(f, align == engine::TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                       : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                           : TTF_WRAPPED_ALIGN_LEFT);
            // One word that fits its width is one line: SDL_ttf's wrapped
            // run is that line as it renders it alone, placed by the
            // alignment in a run as wide as the wrap width (the text test
            // compares the two). The single line costs less than half as much.
            const bool word = std::none_of(text.begin(), text.end(),
                                           [](char c) { return static_cast<unsigned char>(c) <= ' '; });
            int lineW = 0;
            // The width is measured only for a single word with a wrap width; anything with a
            // space, a line break or another control character goes to the wrapped renderer.
            const bool oneLine = word && wrapWidth > 0 &&
                                 TTF_SizeUTF8(f, text.c_str(), &lineW, nullptr) == 0 && lineW <= wrapWidth;
            // A new line of ASCII glyphs (the clock's every frame) is put
            // together from glyphs rendered once, where that is known to
            // give SDL_ttf's pixels.
            InkedLine line;
            if (oneLine && composer_.compose(f, pixelSize * 2 + (bold ? 1 : 0), text, lineW, line)) {
                const int shift = align == engine::TextAlign::Left     ? 0
                                  : align == engine::TextAlign::Center ? wrapWidth / 2 - line.width / 2
                                                                       : wrapWidth - line.width;
                // A centred or right-aligned run reports the full wrap width, since its ink is
                // already shifted within it; a left-aligned one reports only the line.
                r.width = align == engine::TextAlign::Left ? line.width : wrapWidth;
                r.height = line.height;
                r.inkX = line.inkX + shift;
                r.inkY = line.inkY;
                r.inkW = line.inkW;
                r.inkH = line.inkH;
                r.ink = std::move(line.ink);
                // The key and the run are moved away here, so this path has to return instead of
                // reaching the emplace below.
                it = runs_.emplace(std::move(key), std::move(r)).first;
                return made(it->second);
            }
            // Text is rendered in white, so one stored run serves each colour: multiplying white
            // by the tint gives the tint. The max below keeps a negative wrap width from turning
            // into a huge unsigned one.
            const SDL_Color white{255, 255, 255, 255};
            SurfacePtr s(oneLine ? TTF_RenderUTF8_Blended(f, text.c_str(), white)
                                 : TTF_RenderUTF8_Blended_Wrapped(
                                       f, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth))));
            // The rendered line can come out wider than it measured. It is then rendered again as
            // wrapped text, which keeps to the width.
            if (s && oneLine && s->w > wrapWidth)
                s.reset(
                    TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(wrapWidth)));
            if (s) {
                // (A left-aligned one is the line alone, as wide as its
                // glyphs; a centred one starts at half the width less half its own.)
                const bool placed = oneLine && s->w <= wrapWidth && align != engine::TextAlign::Left;
                const int shift = !placed                              ? 0
                                  : align == engine::TextAlign::Center ? wrapWidth / 2 - s->w / 2
                                                                       : wrapWidth - s->w;
                r.width = placed ? wrapWidth : s->w;
                r.height = s->h;
                // The bounds are taken in the surface's own coordinates, which the next steps use
                // to read it. The shift for the alignment is therefore added to inkX only after
                // the pixels are copied.
                inkBounds(*s, &r.inkX, &r.inkY, &r.inkW, &r.inkH);
                inkPixels(*s, r.inkX, r.inkY, r.inkW, r.inkH, r.ink);
                // Its texture holds the inked part only (a wrapped run is as
                // wide as its wrap width, mostly transparent); made here when
                // the pixels could not be kept, else when first drawn by SDL.
                if (r.ink.empty()) {
                    r.texture.reset(inkTexture(renderer_, *s, r.inkX, r.inkY, r.inkW, r.inkH));
                    if (r.texture) SDL_SetTextureBlendMode(r.texture.get(), SDL_BLENDMODE_BLEND);
                }
                r.inkX += shift;
            }
        }
        it = runs_.emplace(std::move(key), std::move(r)).first;
    }
    return made(it->second);
}

// Stamps the run as used and describes it by pointers into the stored entry: the pixels and the
// run itself stay owned by the cache. A null texture beside non-null ink means that the texture
// has not been needed yet.
CachedTexture TextCache::made(Run& r) {
    r.lastUsed = tick_;
    return {r.texture.get(),
            r.width,
            r.height,
            r.inkX,
            r.inkY,
            r.inkW,
            r.inkH,
            r.ink.empty() ? nullptr : r.ink.data(),
            &r};
}

// Makes the texture of a run when SDL first has to draw it, and keeps it in the stored run. The
// caller's CachedTexture is not updated, so a later call with the same value finds the texture
// through its run pointer.
SDL_Texture* TextCache::texture(const CachedTexture& run) {
    if (run.texture || !run.run || !run.ink) return run.texture;
    Run& r = *static_cast<Run*>(run.run);
    if (!r.texture && !r.ink.empty()) {
        r.texture.reset(
            SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, r.inkW, r.inkH));
        if (r.texture) {
            SDL_UpdateTexture(r.texture.get(), nullptr, r.ink.data(), r.inkW * 4);
            SDL_SetTextureBlendMode(r.texture.get(), SDL_BLENDMODE_BLEND);
        }
    }
    return r.texture.get();
}

// Draws a run in a tint. Tinted text at its own size is read back, blended here and written as
// finished pixels, if the self-test passed; white or scaled text, and any failure on the way, goes
// through the texture below.
void TextCache::draw(const CachedTexture& run, const SDL_Rect& dst, SDL_Color tint) {
    if (!run.drawable()) return;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    // The blend here does not scale, so the target rectangle must have the exact size of the ink.
    if (tinted && run.ink && dst.w == run.inkW && dst.h == run.inkH && blendsItself()) {
        // Only what lies inside the clip and the target is read, blended and written back.
        SDL_Rect area = dst, bounds{0, 0, 0, 0};
        if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
            SDL_QueryTexture(target, nullptr, nullptr, &bounds.w, &bounds.h);
        else
            SDL_GetRendererOutputSize(renderer_, &bounds.w, &bounds.h);
        SDL_Rect in;
        // Text wholly outside the target or the clip needs no drawing, so this is a finished draw
        // and not a reason to try the other path.
        if (!SDL_IntersectRect(&area, &bounds, &in)) return;
        area = in;
        if (SDL_RenderIsClipEnabled(renderer_)) {
            SDL_Rect clip;
            SDL_RenderGetClipRect(renderer_, &clip);
            if (!SDL_IntersectRect(&area, &clip, &in)) return;
            area = in;
        }
        if (below_.size() < static_cast<size_t>(area.w) * area.h)
            below_.resize(static_cast<size_t>(area.w) * area.h);
        // Room for the result is secured before the pixels are read back, so a failure here costs
        // no read and leaves the target untouched for the texture path.
        if (blendedRoom(area) &&
            SDL_RenderReadPixels(renderer_, &area, kTextureFormat, below_.data(), area.w * 4) == 0) {
            // Skips the ink that was cut off at the top and left: with dst.y = 20 and area.y = 25,
            // five full rows of inkW pixels are passed over.
            const Uint32* from = run.ink + (area.y - dst.y) * run.inkW + (area.x - dst.x);
            blendTinted(from, run.inkW, below_.data(), area.w, area.w, area.h, tint);
            writeBlended(area);
            return;
        }
    }
    SDL_Texture* t = texture(run);
    if (!t) return;
    // The tint stays on the texture, which is shared by all draws of this run, so it is set before
    // each copy.
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, tint.a);
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
}

// Makes sure that the shared streaming texture holds at least the area. It only grows, each side
// on its own: 200 by 20 followed by a request for 50 by 40 becomes 200 by 40.
bool TextCache::blendedRoom(const SDL_Rect& area) {
    if (area.w > blendedW_ || area.h > blendedH_) {
        const int w = std::max(area.w, blendedW_), h = std::max(area.h, blendedH_);
        blended_.reset(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, w, h));
        // After a failure both sides are 0, so the next request tries again.
        blendedW_ = blended_ ? w : 0;
        blendedH_ = blended_ ? h : 0;
        // The pixels written through it are already blended, so they must replace the target and
        // not be blended a second time.
        if (blended_) SDL_SetTextureBlendMode(blended_.get(), SDL_BLENDMODE_NONE);
    }
    return blended_ != nullptr;
}

// Expects blendedRoom() to have succeeded for this area and below_ to hold its rows packed at
// area.w. Only the top left part of the texture is filled and copied, as the texture may be
// larger.
void TextCache::writeBlended(const SDL_Rect& area) {
    const SDL_Rect part{0, 0, area.w, area.h};
    SDL_UpdateTexture(blended_.get(), &part, below_.data(), area.w * 4);
    SDL_RenderCopy(renderer_, blended_.get(), &part, &area);
}

// Fills the area with one opaque colour and draws the run over it in a single write, without
// reading the target back. False means that nothing was drawn and the caller has to fill and draw
// itself. The alpha of `below` plays no part.
bool TextCache::drawOverColour(const CachedTexture& run, const SDL_Rect& dst, SDL_Color tint,
                               const SDL_Rect& area, SDL_Color below) {
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    if (!tinted || !run.ink || dst.w != run.inkW || dst.h != run.inkH || area.w <= 0 || area.h <= 0)
        return false;
    // The area all inside the target: every pixel of it is written.
    SDL_Rect in, bounds{0, 0, 0, 0};
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer_))
        SDL_QueryTexture(target, nullptr, nullptr, &bounds.w, &bounds.h);
    else
        SDL_GetRendererOutputSize(renderer_, &bounds.w, &bounds.h);
    if (!SDL_IntersectRect(&bounds, &area, &in) || !SDL_RectEquals(&in, &area) || !blendsItself() ||
        !blendedRoom(area))
        return false;
    const size_t n = static_cast<size_t>(area.w) * area.h;
    if (below_.size() < n) below_.resize(n);
    // The colour as SDL's fill writes it (opaque), and the run blended over it.
    const Uint32 colour = 0xff000000u | (Uint32{below.r} << 16) | (Uint32{below.g} << 8) | Uint32{below.b};
    fillPixels(below_.data(), n, colour);
    // Over one colour a white pixel's blend depends on its alpha alone:
    // the 256 results, made by the same blend, are looked up.
    const uint64_t key = (uint64_t{colour} << 32) | (Uint32{tint.r} << 24) | (Uint32{tint.g} << 16) |
                         (Uint32{tint.b} << 8) | tint.a;
    // The table serves one pair of colour and tint at a time; it is rebuilt only when either
    // changes, so lines of the same look drawn in a row share it.
    if (key != overKey_) {
        Uint32 whites[256];
        for (Uint32 a = 0; a < 256; ++a) {
            whites[a] = (a << 24) | 0xffffffu;
            over_[a] = colour;
        }
        // The table starts as 256 copies of the colour and is blended in place, so entry a becomes
        // white at alpha a, tinted, over that colour: entry 0 is the colour itself, and with an
        // opaque tint entry 255 is the tint.
        blendTinted(whites, 256, over_, 256, 256, 1, tint);
        overKey_ = key;
    }
    // The run may stick out of the area or miss it altogether; only the shared part is blended,
    // and the area is written with its fill either way.
    if (SDL_IntersectRect(&dst, &area, &in))
        blendOverColour(run.ink + (in.y - dst.y) * run.inkW + (in.x - dst.x), run.inkW,
                        below_.data() + static_cast<size_t>(in.y - area.y) * area.w + (in.x - area.x), area.w,
                        in.w, in.h, tint, over_);
    writeBlended(area);
    return true;
}

// The comparison needs a live renderer and is costly, so it waits for the first draw that asks; a
// negative value means not yet tested, and the answer is then kept.
bool TextCache::blendsItself() {
    if (ownBlend_ < 0) ownBlend_ = ownBlendMatchesSdl() ? 1 : 0;
    return ownBlend_ == 1;
}

// Draws a run holding every alpha over a target holding every channel
// value, in a few tints, both through SDL and here, and compares them.
bool TextCache::ownBlendMatchesSdl() {
    // With other renderers, text goes through textures.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name || std::string_view(info.name) != "software")
        return false;
    constexpr int n = 256;
    std::vector<Uint32> src(n * n), base(n * n), mine(n * n), theirs(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // White glyphs as the runs hold them, and some coloured ones.
            // (The last row opens with opaque white only, as inside a glyph.)
            const Uint32 rgb = x % 4 == 0 || (y == n - 1 && x < n / 2)
                                   ? 0xffffffu
                                   : (static_cast<Uint32>(x * 7 % 256) << 16) | (y << 8) | x;
            // Row y holds alpha y, so all 256 alphas occur. In the target, red is x and green 255
            // - x, and since 5 and 3 are odd, x * 5 % 256 and x * 3 % 256 take each value once, so
            // blue and alpha are covered too.
            src[y * n + x] = (static_cast<Uint32>(y) << 24) | rgb;
            base[y * n + x] = (static_cast<Uint32>(255 - (x * 3 % 256)) << 24) |
                              (static_cast<Uint32>(x) << 16) | (static_cast<Uint32>(255 - x) << 8) |
                              static_cast<Uint32>(x * 5 % 256);
        }
    TexturePtr glyphs(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, n, n));
    TexturePtr canvas(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, n, n));
    if (!glyphs || !canvas) return false;
    SDL_UpdateTexture(glyphs.get(), nullptr, src.data(), n * 4);
    SDL_SetTextureBlendMode(glyphs.get(), SDL_BLENDMODE_BLEND);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    const SDL_bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_RenderGetClipRect(renderer_, &clip);
    bool same = SDL_SetRenderTarget(renderer_, canvas.get()) == 0;
    // A clip left on would keep SDL from drawing part of the canvas, and the comparison would fail
    // for no good reason.
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Opaque tints reach the shortcut for solid white pixels in blendTinted(), the others its full
    // arithmetic, down to alphas of 1 and 0.
    const SDL_Color tints[] = {{255, 213, 79, 255}, {28, 33, 41, 255}, {204, 204, 204, 204},
                               {1, 254, 128, 140},  {0, 0, 0, 1},      {255, 255, 254, 0}};
    for (const SDL_Color& tint : tints) {
        if (!same) break;
        // The last round drew on the canvas, so it is loaded afresh, just as `mine` is reset to
        // the same base.
        SDL_UpdateTexture(canvas.get(), nullptr, base.data(), n * 4);
        SDL_SetTextureColorMod(glyphs.get(), tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(glyphs.get(), tint.a);
        SDL_RenderCopy(renderer_, glyphs.get(), nullptr, nullptr);
        same = SDL_RenderReadPixels(renderer_, nullptr, kTextureFormat, theirs.data(), n * 4) == 0;
        mine = base;
        blendTinted(src.data(), n, mine.data(), n, n, n, tint);
        // One differing pixel is enough to give up. The loop then ends, but the target and clip
        // below are still restored.
        same = same && mine == theirs;
    }
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    return same;
}

namespace {

// x / 255 for x up to 255 * 255, as SDL's blit rounds it (down), without a division.
inline Uint32 div255(Uint32 x) { return (x + 1 + (x >> 8)) >> 8; }

#ifdef __SSE2__
// The same for eight 16-bit lanes. The largest product still fits: 65025 + 1 + 254 = 65280, and
// shifted down by 8 that is 255.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two pixels, one channel to a 16-bit lane: the blend below for each.
inline __m128i blendTwo(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes) {
    // The low 16 bits hold the whole product, as 255 * 255 is 65025. The shuffles below then copy
    // each pixel's tinted alpha, its highest lane, over all four of its lanes.
    const __m128i m = div255(_mm_mullo_epi16(s, mod));
    const __m128i a =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // Colour times alpha; the alpha itself stays (times 255 / 255).
    const __m128i by =
        _mm_or_si128(_mm_andnot_si128(alphaLanes, a), _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // Both terms are rounded down and cannot exceed a and 255 - a, so their sum stays within 255
    // and packing back to bytes clips nothing.
    return _mm_add_epi16(div255(_mm_mullo_epi16(m, by)), div255(_mm_mullo_epi16(keep, d)));
}
#endif

} // namespace

// Per channel, as SDL's generic blit does it: the source times the tint,
// times its (tinted) alpha unless opaque, plus the target times what the
// alpha leaves. Written without branches: times 255 / 255 changes nothing,
// so the opaque and the fully transparent cases come out the same. Two
// cases are known without the arithmetic: a transparent source pixel
// leaves the target as it is (255 * d / 255 is d), and an opaque white one
// with an opaque tint gives the tint (c * 255 / 255 is c), which is most of
// a glyph run.
void blendTinted(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, SDL_Color tint) {
    // Both pitches count pixels, not bytes as in SDL's calls. `dst` is read and overwritten in
    // place.
    const Uint32 mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
#ifdef __SSE2__
    // The lanes run blue, green, red, alpha, the order of an ARGB word's bytes in memory on these
    // little-endian processors.
    const __m128i mod = _mm_setr_epi16(static_cast<short>(mb), static_cast<short>(mg), static_cast<short>(mr),
                                       static_cast<short>(ma), static_cast<short>(mb), static_cast<short>(mg),
                                       static_cast<short>(mr), static_cast<short>(ma));
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i white = _mm_set1_epi32(-1);
    const bool solidTint = ma == 255;
    const __m128i solid = _mm_set1_epi32(static_cast<int>(0xff000000u | (mr << 16) | (mg << 8) | mb));
#endif
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        int x = 0;
#ifdef __SSE2__
        for (; x + 4 <= w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            // The mask is 0xffff only when all four pixels are transparent. A mixed group takes
            // the full arithmetic, which gives the same values for its transparent pixels.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            if (solidTint && _mm_movemask_epi8(_mm_cmpeq_epi32(s, white)) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), solid);
                continue;
            }
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            // The bytes are widened to 16 bits, two pixels at a time, to make room for the
            // products.
            const __m128i lo =
                blendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod, alphaLanes);
            const __m128i hi =
                blendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod, alphaLanes);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(lo, hi));
        }
#endif
        // Finishes the last pixels of a row, at most three after the groups of four, or handles
        // the whole row without SSE2.
        for (; x < w; ++x) {
            const Uint32 s = src[x], d = dst[x];
            // White at alpha 128 with a tint of red 213 and alpha 204: sa is 128 * 204 / 255 = 102
            // and keep 153. Red becomes 213 * 102 / 255 = 85, and over a target red of 100 another
            // 153 * 100 / 255 = 60 is added, giving 145.
            const Uint32 sa = div255((s >> 24) * ma), keep = 255 - sa;
            const Uint32 sr = div255(div255(((s >> 16) & 0xff) * mr) * sa),
                         sg = div255(div255(((s >> 8) & 0xff) * mg) * sa),
                         sb = div255(div255((s & 0xff) * mb) * sa);
            dst[x] = ((sa + div255(keep * (d >> 24))) << 24) |
                     ((sr + div255(keep * ((d >> 16) & 0xff))) << 16) |
                     ((sg + div255(keep * ((d >> 8) & 0xff))) << 8) | (sb + div255(keep * (d & 0xff)));
        }
    }
}

namespace {

// Writes four pixels at a time by a store that needs no alignment, then the rest singly: for n =
// 10, two groups and two pixels.
void fillPixels(Uint32* to, size_t n, Uint32 colour) {
    size_t i = 0;
#ifdef __SSE2__
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), c);
#endif
    for (; i < n; ++i)
        to[i] = colour;
}

// `dst` holds one colour; `whites` is the blend of a white pixel of each
// alpha over it. Pixels of other colours are blended one by one.
void blendOverColour(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, SDL_Color tint,
                     const Uint32 whites[256]) {
    // A white pixel needs only its alpha to find the finished result. Any other colour, as in a
    // coloured glyph, is blended with what `d` holds, so each target pixel must still have the
    // fill colour when it is reached.
    auto one = [&](const Uint32* s, Uint32* d) {
        if ((*s & 0xffffffu) == 0xffffffu)
            *d = whites[*s >> 24];
        else
            blendTinted(s, 1, d, 1, 1, 1, tint);
    };
    for (int y = 0; y < h; ++y, src += srcPitch, dst += dstPitch) {
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            // Transparent: the colour stays.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xffff) continue;
            // The table is read pixel by pixel; the group of four only serves to skip transparent
            // stretches quickly.
            for (int i = x; i < x + 4; ++i)
                one(src + i, dst + i);
        }
#endif
        for (; x < w; ++x)
            one(src + x, dst + x);
    }
}

} // namespace

// Measures the text as one unwrapped line without rendering or storing it; 0 for empty text or
// when no font could be opened.
int TextCache::width(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    int w = 0;
    if (f && !text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, nullptr);
    return w;
}

// Every 30th call drops the runs that were not asked for within the last `frames` ticks. Only
// run() renews the stamp: drawing from a CachedTexture kept from earlier does not, and its
// pointers die with the entry.
void TextCache::age(int frames) {
    ++tick_;
    if (tick_ % 30 != 0) return;
    uint64_t limit = tick_ > static_cast<uint64_t>(frames) ? tick_ - frames : 0;
    std::erase_if(runs_, [&](auto& kv) { return kv.second.lastUsed < limit; });
}

} // namespace desktop
