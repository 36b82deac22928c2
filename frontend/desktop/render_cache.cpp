#include "frontend/desktop/render_cache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace desktop {

TextureCache::Entry TextureCache::make(const engine::Sprite& s) {
    Entry e;
    if (s.width <= 0 || s.height <= 0 || s.rgba.size() < static_cast<size_t>(s.width) * s.height * 4)
        return e;
    // ARGB8888 is the format every SDL renderer blends fastest (the
    // software one has no fast path for RGBA byte order).
    e.texture.reset(
        SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, s.width, s.height));
    if (!e.texture) return e;
    std::vector<uint8_t> argb(s.rgba.size());
    SDL_ConvertPixels(s.width, s.height, SDL_PIXELFORMAT_RGBA32, s.rgba.data(), s.width * 4, kTextureFormat,
                      argb.data(), s.width * 4);
    SDL_UpdateTexture(e.texture.get(), nullptr, argb.data(), s.width * 4);
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    e.width = s.width;
    e.height = s.height;
    double sum[3] = {0, 0, 0}, weight = 0;
    for (size_t i = 0; i + 3 < s.rgba.size(); i += 4) {
        const double a = s.rgba[i + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            sum[c] += a * s.rgba[i + c];
        weight += a;
    }
    if (weight > 0)
        e.average = {static_cast<float>(sum[0] / weight / 255), static_cast<float>(sum[1] / weight / 255),
                     static_cast<float>(sum[2] / weight / 255), 1};
    return e;
}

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

CachedTexture TextureCache::picture(const std::shared_ptr<const void>& sprite) {
    if (!sprite) return {};
    auto it = pictures_.find(sprite.get());
    if (it == pictures_.end() || it->second.owner.expired()) {
        Picture p{sprite, make(*static_cast<const engine::Sprite*>(sprite.get()))};
        it = pictures_.insert_or_assign(sprite.get(), std::move(p)).first;
    }
    return {it->second.entry.texture.get(), it->second.entry.width, it->second.entry.height};
}

void TextureCache::age(int repaints) {
    std::erase_if(pictures_, [](auto& kv) { return kv.second.owner.expired(); });
    ++tick_;
    if (tick_ % 30 != 0) return;
    uint64_t limit = tick_ > static_cast<uint64_t>(repaints) ? tick_ - repaints : 0;
    std::erase_if(fitted_, [&](auto& kv) { return kv.second.lastUsed < limit; });
}

CachedTexture TextureCache::fitted(const CachedTexture& src, int w, int h, bool sliced) {
    if (!src.texture || w <= 0 || h <= 0 || w > 4096 || h > 4096) return src;
    if (src.width == w && src.height == h) return src;
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(src.texture)) + ',' + std::to_string(w) +
                      ',' + std::to_string(h) + (sliced ? "s" : "");
    auto it = fitted_.find(key);
    if (it == fitted_.end()) {
        TexturePtr t(SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!t) return src;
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
        SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_NONE);
        drawPicture(renderer_, src, SDL_Rect{0, 0, w, h}, sliced);
        SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_, previous);
        SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        it = fitted_.emplace(std::move(key), Fitted{std::move(t), 0}).first;
    }
    it->second.lastUsed = tick_;
    return {it->second.texture.get(), w, h};
}

void drawPicture(SDL_Renderer* r, const CachedTexture& t, const SDL_Rect& d, bool sliced) {
    if (!t.texture || d.w <= 0 || d.h <= 0 || t.width <= 0 || t.height <= 0) return;
    double srcAspect = static_cast<double>(t.width) / t.height, dstAspect = static_cast<double>(d.w) / d.h;
    bool differs = std::fabs(srcAspect - dstAspect) > 0.08 * srcAspect;
    if (sliced && differs && t.width > t.height) {
        int cap = t.height / 2;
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
    if (!s.format || s.format->BytesPerPixel != 4 || !s.format->Amask) {
        *w = s.w, *h = s.h;
        return;
    }
    if (SDL_MUSTLOCK(&s) && SDL_LockSurface(&s) != 0) {
        *w = s.w, *h = s.h;
        return;
    }
    const Uint32 amask = s.format->Amask;
    int left = s.w, right = -1, top = s.h, bottom = -1;
    for (int row = 0; row < s.h; ++row) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + row * s.pitch);
        // From each end inwards, only as far as the bounds found so far.
        int first = 0;
        while (first < s.w && !(px[first] & amask))
            ++first;
        if (first == s.w) continue;
        int last = s.w - 1;
        while (last > right && !(px[last] & amask))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, row);
        bottom = row;
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
    if (right < 0) return;
    *x = left, *y = top, *w = right - left + 1, *h = bottom - top + 1;
}

SDL_Texture* inkTexture(SDL_Renderer* renderer, SDL_Surface& s, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    if (x == 0 && y == 0 && w == s.w && h == s.h) return SDL_CreateTextureFromSurface(renderer, &s);
    if (s.format->format == kTextureFormat && !SDL_MUSTLOCK(&s)) {
        // Straight from the run's pixels: one copy.
        SDL_Texture* t = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (t) {
            const auto* from = static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4;
            if (SDL_UpdateTexture(t, nullptr, from, s.pitch) == 0) return t;
            SDL_DestroyTexture(t);
        }
    }
    SurfacePtr part(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s.format->format));
    if (!part) return SDL_CreateTextureFromSurface(renderer, &s);
    SDL_SetSurfaceBlendMode(&s, SDL_BLENDMODE_NONE);
    SDL_Rect src{x, y, w, h};
    SDL_BlitSurface(&s, &src, part.get(), nullptr);
    return SDL_CreateTextureFromSurface(renderer, part.get());
}

} // namespace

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

CachedTexture TextCache::run(const std::string& text, int pixelSize, int wrapWidth, engine::TextAlign align,
                             bool bold) {
    if (text.empty()) return {};
    std::string key = text;
    key += '\0';
    key += std::to_string(pixelSize) + ',' + std::to_string(wrapWidth) + ',' +
           std::to_string(static_cast<int>(align)) + (bold ? "b" : "r");
    auto it = runs_.find(key);
    if (it == runs_.end()) {
        Run r;
        if (TTF_Font* f = font(pixelSize, bold)) {
            TTF_SetFontWrappedAlign(f, align == engine::TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                       : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                           : TTF_WRAPPED_ALIGN_LEFT);
            SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(std::max(0, wrapWidth))));
            if (s) {
                r.width = s->w;
                r.height = s->h;
                inkBounds(*s, &r.inkX, &r.inkY, &r.inkW, &r.inkH);
                // The texture holds the inked part only (a wrapped run is as
                // wide as its wrap width, mostly transparent).
                r.texture.reset(inkTexture(renderer_, *s, r.inkX, r.inkY, r.inkW, r.inkH));
                if (r.texture) SDL_SetTextureBlendMode(r.texture.get(), SDL_BLENDMODE_BLEND);
            }
        }
        it = runs_.emplace(std::move(key), std::move(r)).first;
    }
    it->second.lastUsed = tick_;
    const Run& r = it->second;
    return {r.texture.get(), r.width, r.height, r.inkX, r.inkY, r.inkW, r.inkH};
}

int TextCache::width(const std::string& text, int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    int w = 0;
    if (f && !text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, nullptr);
    return w;
}

void TextCache::age(int frames) {
    ++tick_;
    if (tick_ % 30 != 0) return;
    uint64_t limit = tick_ > static_cast<uint64_t>(frames) ? tick_ - frames : 0;
    std::erase_if(runs_, [&](auto& kv) { return kv.second.lastUsed < limit; });
}

} // namespace desktop
