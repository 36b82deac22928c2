// The window blends tinted glyph runs itself on SDL's software renderer;
// every pixel must be what SDL's own blit gives. Compared over every clock
// text a game shows, score texts and a few labels, in the colours the
// screens use, over a background holding many colours and alphas, clipped
// and unclipped.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/desktop/render_cache.h"

namespace {

using desktop::CachedTexture;
using desktop::TextCache;

class TextBlendTest : public ::testing::Test {
protected:
    desktop::SdlVideo video;
    desktop::SurfacePtr screen;
    desktop::RendererPtr renderer;
    desktop::TexturePtr target;
    std::vector<Uint32> background;
    static constexpr int kW = 480, kH = 200;

    void SetUp() override {
        // SDL's software renderer, as the window uses it, on a surface of
        // its own (no video driver needed).
        ASSERT_TRUE(video.initTtf());
        screen.reset(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, desktop::kTextureFormat));
        ASSERT_TRUE(screen);
        renderer.reset(SDL_CreateSoftwareRenderer(screen.get()));
        ASSERT_TRUE(renderer) << SDL_GetError();
        target.reset(
            SDL_CreateTexture(renderer.get(), desktop::kTextureFormat, SDL_TEXTUREACCESS_TARGET, kW, kH));
        ASSERT_TRUE(target);
        background.resize(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                background[y * kW + x] =
                    (static_cast<Uint32>(255 - (x + y) % 64) << 24) | (static_cast<Uint32>(x % 256) << 16) |
                    (static_cast<Uint32>(y * 5 % 256) << 8) | static_cast<Uint32>(x * y % 256);
    }

    // The target after drawing the run at (x, y), optionally clipped.
    void drawn(TextCache& texts, const CachedTexture& run, int x, int y, SDL_Color tint, const SDL_Rect* clip,
               std::vector<Uint32>& px) {
        SDL_SetRenderTarget(renderer.get(), target.get());
        SDL_UpdateTexture(target.get(), nullptr, background.data(), kW * 4);
        SDL_RenderSetClipRect(renderer.get(), clip);
        texts.draw(run, SDL_Rect{x + run.inkX, y + run.inkY, run.inkW, run.inkH}, tint);
        px.resize(kW * kH);
        SDL_RenderReadPixels(renderer.get(), nullptr, desktop::kTextureFormat, px.data(), kW * 4);
        SDL_RenderSetClipRect(renderer.get(), nullptr);
    }
};

TEST_F(TextBlendTest, TintedRunsBlendedHereMatchSdlPixelForPixel) {
    TextCache texts(renderer.get());
    if (!texts.hasFont()) GTEST_SKIP() << "no DejaVu font";
    ASSERT_TRUE(texts.blendsItself()) << "the software renderer's blend is not reproduced";
    std::vector<std::string> strings;
    for (int h = 0; h <= 6000; ++h)
        strings.push_back(std::to_string(h / 100) + "." + std::to_string(h % 100 / 10) +
                          std::to_string(h % 10));
    for (int s = 0; s <= 120; s += 7)
        strings.push_back(std::to_string(s));
    strings.insert(strings.end(),
                   {"000", "+2", "World Ranking: 0", "Target 50: 46 to go", "Pause", "\xE2\x9C\x93"});
    const SDL_Color tints[] = {
        {255, 213, 79, 255}, {28, 33, 41, 255}, {204, 204, 204, 204}, {140, 140, 153, 179}};
    const SDL_Rect clip{30, 20, 120, 41};
    int compared = 0;
    std::vector<Uint32> mine, sdl;
    for (size_t i = 0; i < strings.size(); ++i) {
        // Every clock text in the clock's colour; a spread of them in the others.
        const bool all = i % 97 == 0 || i > 6000;
        for (const SDL_Color& tint : tints) {
            if (!all && &tint != &tints[0]) continue;
            const int px = i % 3 == 0 ? 75 : i % 3 == 1 ? 38 : 17;
            CachedTexture run = texts.run(strings[i], px, 450, engine::TextAlign::Center, i % 5 == 0);
            ASSERT_TRUE(run.drawable() && run.ink) << strings[i];
            const int x = static_cast<int>(i % 13) - 120, y = static_cast<int>(i % 7) * 9 - 10;
            for (const SDL_Rect* c : {static_cast<const SDL_Rect*>(nullptr), &clip}) {
                texts.setBlendsItself(true);
                drawn(texts, run, x, y, tint, c, mine);
                texts.setBlendsItself(false);
                drawn(texts, run, x, y, tint, c, sdl);
                ASSERT_EQ(mine, sdl) << "\"" << strings[i] << "\" " << px << " px, tint " << int(tint.r)
                                     << "," << int(tint.g) << "," << int(tint.b) << "," << int(tint.a)
                                     << (c ? " clipped" : "");
                ++compared;
            }
        }
        texts.age();
    }
    EXPECT_GT(compared, 12000);
}

// A run blended over an area of one colour (the area written whole, no
// read-back) gives what SDL draws over that colour filled in, in the area,
// and leaves the rest of the target alone; also where the run covers only
// part of the area, or reaches past it.
TEST_F(TextBlendTest, RunsBlendedOverOneColourMatchSdlOverThatColourFilledIn) {
    TextCache texts(renderer.get());
    if (!texts.hasFont()) GTEST_SKIP() << "no DejaVu font";
    ASSERT_TRUE(texts.blendsItself());
    const SDL_Color colours[] = {{16, 36, 60, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {200, 40, 90, 255}};
    const SDL_Color tints[] = {{255, 213, 79, 255}, {28, 33, 41, 255}, {204, 204, 204, 204}};
    std::vector<Uint32> mine(kW * kH), sdl(kW * kH);
    int compared = 0;
    for (const char* text : {"59.97", "60.00", "+2", "Pause", "\xE2\x9C\x93"})
        for (int px : {75, 31}) {
            const CachedTexture run = texts.run(text, px, 450, engine::TextAlign::Left, px == 31);
            ASSERT_TRUE(run.ink) << text;
            const SDL_Rect dst{40 + run.inkX, 30 + run.inkY, run.inkW, run.inkH};
            // The run's own rect, one wider on every side, and one that cuts it.
            const SDL_Rect areas[] = {dst,
                                      {dst.x - 1, dst.y - 1, dst.w + 2, dst.h + 2},
                                      {dst.x + dst.w / 3, dst.y - 5, dst.w, dst.h / 2 + 5}};
            for (const SDL_Color& colour : colours)
                for (const SDL_Color& tint : tints)
                    for (const SDL_Rect& area : areas) {
                        SDL_SetRenderTarget(renderer.get(), target.get());
                        SDL_UpdateTexture(target.get(), nullptr, background.data(), kW * 4);
                        SDL_RenderSetClipRect(renderer.get(), &area);
                        SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
                        SDL_SetRenderDrawColor(renderer.get(), colour.r, colour.g, colour.b, 255);
                        SDL_RenderFillRect(renderer.get(), &area);
                        texts.setBlendsItself(false);
                        texts.draw(run, dst, tint);
                        SDL_RenderReadPixels(renderer.get(), nullptr, desktop::kTextureFormat, sdl.data(),
                                             kW * 4);
                        SDL_UpdateTexture(target.get(), nullptr, background.data(), kW * 4);
                        texts.setBlendsItself(true);
                        ASSERT_TRUE(texts.drawOverColour(run, dst, tint, area, colour));
                        SDL_RenderReadPixels(renderer.get(), nullptr, desktop::kTextureFormat, mine.data(),
                                             kW * 4);
                        SDL_RenderSetClipRect(renderer.get(), nullptr);
                        ASSERT_EQ(mine, sdl) << text << " at " << px << " px over " << int(colour.r) << ","
                                             << int(colour.g) << "," << int(colour.b) << ", tint "
                                             << int(tint.r) << "," << int(tint.g) << "," << int(tint.b);
                        ++compared;
                    }
        }
    EXPECT_EQ(compared, 5 * 2 * 4 * 3 * 3);
}

// A run as SDL_ttf renders it wrapped, against what the cache holds (it
// renders a word that fits as a single line and places it itself, and puts
// a new line of ASCII glyphs together from single glyphs where checks
// found that exact: the clock's texts, and at 12 px descenders that make a
// line taller than the font, which must go to SDL_ttf).
TEST_F(TextBlendTest, RunsHoldWhatSdlTtfRendersWrapped) {
    TextCache texts(renderer.get());
    if (!texts.hasFont()) GTEST_SKIP() << "no DejaVu font";
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    std::vector<std::string> strings;
    for (int h = 0; h <= 6000; h += 1)
        strings.push_back(std::to_string(h / 100) + "." + std::to_string(h % 100 / 10) +
                          std::to_string(h % 10));
    for (int s = 0; s <= 300; ++s)
        strings.push_back(std::to_string(s));
    strings.insert(strings.end(), {"000",
                                   "+2",
                                   "-",
                                   "Pause",
                                   "Settings",
                                   "World Ranking: 0",
                                   "AVAVAV",
                                   "Ta.Vo",
                                   "\xE2\x9C\x93",
                                   "a\nb",
                                   "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
                                   "gjpqy0",
                                   "0g",
                                   "f.",
                                   "(x)",
                                   "100%",
                                   "1:05",
                                   "-3",
                                   "Wj",
                                   "jj",
                                   "x"});
    struct Case {
        int px, wrap;
        engine::TextAlign align;
        bool bold;
    };
    const Case cases[] = {
        {75, 450, engine::TextAlign::Center, false}, {38, 201, engine::TextAlign::Right, false},
        {17, 120, engine::TextAlign::Left, true},    {50, 151, engine::TextAlign::Center, true},
        {24, 0, engine::TextAlign::Center, false},   {31, 201, engine::TextAlign::Center, false},
        {44, 450, engine::TextAlign::Center, true},  {12, 300, engine::TextAlign::Left, false}};
    int compared = 0;
    std::map<int, desktop::FontPtr> fonts;
    for (size_t i = 0; i < strings.size(); ++i)
        for (const Case& c : cases) {
            if (i < 6001 && i % 11 != 0 && &c != &cases[0]) continue; // every clock text at the clock's size
            desktop::FontPtr& font = fonts[c.px * 2 + c.bold];
            if (!font)
                font.reset(
                    TTF_OpenFont((dir + (c.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf")).c_str(), c.px));
            ASSERT_TRUE(font);
            TTF_SetFontWrappedAlign(font.get(),
                                    c.align == engine::TextAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                    : c.align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                          : TTF_WRAPPED_ALIGN_LEFT);
            desktop::SurfacePtr want(TTF_RenderUTF8_Blended_Wrapped(
                font.get(), strings[i].c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(c.wrap)));
            ASSERT_TRUE(want);
            ASSERT_EQ(want->format->format, desktop::kTextureFormat);
            CachedTexture run = texts.run(strings[i], c.px, c.wrap, c.align, c.bold);
            const std::string what = "\"" + strings[i] + "\" at " + std::to_string(c.px) + " px";
            ASSERT_EQ(run.width, want->w) << what;
            ASSERT_EQ(run.height, want->h) << what;
            ASSERT_TRUE(run.ink) << what;
            for (int y = 0; y < want->h; ++y)
                for (int x = 0; x < want->w; ++x) {
                    const Uint32 p = *reinterpret_cast<const Uint32*>(
                        static_cast<const Uint8*>(want->pixels) + y * want->pitch + x * 4);
                    const bool inside =
                        x >= run.inkX && x < run.inkX + run.inkW && y >= run.inkY && y < run.inkY + run.inkH;
                    const Uint32 got = inside ? run.ink[(y - run.inkY) * run.inkW + (x - run.inkX)] : 0;
                    // Fully transparent is fully transparent, whatever its colour.
                    if ((p >> 24) == 0 && (got >> 24) == 0) continue;
                    ASSERT_EQ(got, p) << what << " at " << x << "," << y;
                }
            ++compared;
            if (i % 64 == 0) texts.age();
        }
    EXPECT_GT(compared, 6000);
    EXPECT_GT(texts.composedLines(), 6000u) << "the clock's texts were not put together from glyphs";
}

} // namespace
