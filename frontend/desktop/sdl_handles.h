// Owning handles for SDL objects. Only the desktop frontend's own sources
// include SDL.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>

#include "engine/widgets.h"

namespace desktop {

struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
    void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
    void operator()(Mix_Music* p) const { Mix_FreeMusic(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDeleter>;
using MusicPtr = std::unique_ptr<Mix_Music, SdlDeleter>;

// SDL's video and SDL_ttf, initialised together and shut down in reverse
// order once the last handle above is gone (declare it before them).
class SdlVideo {
public:
    SdlVideo() = default;
    ~SdlVideo() {
        if (ttf_) TTF_Quit();
        if (sdl_) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    bool initSdl(Uint32 flags) {
        sdl_ = SDL_Init(flags) == 0;
        return sdl_;
    }
    bool initTtf() {
        ttf_ = TTF_Init() == 0;
        return ttf_;
    }

private:
    bool sdl_ = false;
    bool ttf_ = false;
};

inline SDL_Color toSdl(const engine::Color& c) {
    auto b = [](float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

} // namespace desktop
