// The window blends tinted glyph runs itself on SDL's software renderer;
// every pixel must be what SDL's own blit gives. Compared over every clock
// text a game shows, score texts and a few labels, in the colours the
// screens use, over a background holding many colours and alphas, clipped
// and unclipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/desktop/render_cache.h"

namespace {

using desktop::CachedTexture;
using desktop::TextCache;

class TextBlendTest : public ::testing::Test {
protected:
    desktop::SdlVideo video;
    desktop::WindowPtr window;
    desktop::RendererPtr renderer;
    desktop::TexturePtr target;
    std::vector<Uint32> background;
    static constexpr int kW = 480, kH = 200;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(video.initSdl(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_TRUE(video.initTtf());
        window.reset(SDL_CreateWindow("blend", 0, 0, kW, kH, SDL_WINDOW_HIDDEN));
        ASSERT_TRUE(window);
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
        ASSERT_TRUE(renderer);
        target.reset(
            SDL_CreateTexture(renderer.get(), desktop::kTextureFormat, SDL_TEXTUREACCESS_TARGET, kW, kH));
        ASSERT_TRUE(target);
        background.resize(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                background[y * kW + x] = (static_cast<Uint32>(255 - (x + y) % 64) << 24) |
                                         (static_cast<Uint32>(x % 256) << 16) |
                                         (static_cast<Uint32>(y * 5 % 256) << 8) | static_cast<Uint32>(x * y % 256);
    }

    // The target after drawing the run at (x, y), optionally clipped.
    std::vector<Uint32> drawn(TextCache& texts, const CachedTexture& run, int x, int y, SDL_Color tint,
                              const SDL_Rect* clip) {
        SDL_SetRenderTarget(renderer.get(), target.get());
        SDL_UpdateTexture(target.get(), nullptr, background.data(), kW * 4);
        SDL_RenderSetClipRect(renderer.get(), clip);
        texts.draw(run, SDL_Rect{x + run.inkX, y + run.inkY, run.inkW, run.inkH}, tint);
        std::vector<Uint32> px(kW * kH);
        SDL_RenderReadPixels(renderer.get(), nullptr, desktop::kTextureFormat, px.data(), kW * 4);
        SDL_RenderSetClipRect(renderer.get(), nullptr);
        return px;
    }
};

TEST_F(TextBlendTest, TintedRunsBlendedHereMatchSdlPixelForPixel) {
    TextCache texts(renderer.get());
    if (!texts.hasFont()) GTEST_SKIP() << "no DejaVu font";
    ASSERT_TRUE(texts.blendsItself()) << "the software renderer's blend is not reproduced";
    std::vector<std::string> strings;
    for (int h = 0; h <= 6000; ++h)
        strings.push_back(std::to_string(h / 100) + "." + std::to_string(h % 100 / 10) + std::to_string(h % 10));
    for (int s = 0; s <= 120; s += 7)
        strings.push_back(std::to_string(s));
    strings.insert(strings.end(), {"000", "+2", "World Ranking: 0", "Target 50: 46 to go", "Pause", "\xE2\x9C\x93"});
    const SDL_Color tints[] = {{255, 213, 79, 255}, {28, 33, 41, 255}, {204, 204, 204, 204}, {140, 140, 153, 179}};
    const SDL_Rect clip{30, 20, 120, 41};
    int compared = 0;
    for (size_t i = 0; i < strings.size(); ++i) {
        // Every clock text in the clock's colour; a spread of them in the others.
        const bool all = i % 97 == 0 || i > 6000;
        for (const SDL_Color& tint : tints) {
            if (!all && &tint != &tints[0]) continue;
            const int px = i % 3 == 0 ? 75 : i % 3 == 1 ? 38 : 17;
            CachedTexture run = texts.run(strings[i], px, 450, engine::TextAlign::Center, i % 5 == 0);
            ASSERT_TRUE(run.texture && run.ink) << strings[i];
            const int x = static_cast<int>(i % 13) - 120, y = static_cast<int>(i % 7) * 9 - 10;
            for (const SDL_Rect* c : {static_cast<const SDL_Rect*>(nullptr), &clip}) {
                texts.setBlendsItself(true);
                const auto mine = drawn(texts, run, x, y, tint, c);
                texts.setBlendsItself(false);
                const auto sdl = drawn(texts, run, x, y, tint, c);
                ASSERT_EQ(mine, sdl) << "\"" << strings[i] << "\" " << px << " px, tint " << int(tint.r) << ","
                                     << int(tint.g) << "," << int(tint.b) << "," << int(tint.a)
                                     << (c ? " clipped" : "");
                ++compared;
            }
        }
        texts.age();
    }
    EXPECT_GT(compared, 12000);
}

} // namespace
