// The stretch and the turn of the profile picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/picture/picture_pixels.h"

namespace {

using platform::image::Texture;

// Every pixel different: red and green carry the column and row.
Texture numbered(int w, int h) {
    Texture t;
    t.width = w;
    t.height = h;
    t.rgba.resize(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = &t.rgba[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = 255;
        }
    return t;
}

const std::uint8_t* px(const Texture& t, int x, int y) {
    return &t.rgba[static_cast<std::size_t>((y * t.width + x) * 4)];
}

} // namespace

TEST(PicturePixels, StretchFillsTheTargetWithoutKeepingTheAspect) {
    // A 640 x 480 photo: left half red, right half blue.
    Texture photo;
    photo.width = 640;
    photo.height = 480;
    photo.rgba.resize(640 * 480 * 4);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            auto* p = &photo.rgba[static_cast<std::size_t>((y * 640 + x) * 4)];
            p[0] = x < 320 ? 255 : 0;
            p[2] = x < 320 ? 0 : 255;
            p[3] = 255;
        }
    const Texture out = picture::stretch(photo, 256, 256);
    ASSERT_TRUE(out.valid());
    EXPECT_EQ(out.width, 256);
    EXPECT_EQ(out.height, 256);
    // The colour edge stays in the middle column, top to bottom.
    for (int y : {0, 128, 255}) {
        EXPECT_EQ(px(out, 0, y)[0], 255);
        EXPECT_EQ(px(out, 126, y)[0], 255);
        EXPECT_EQ(px(out, 129, y)[2], 255);
        EXPECT_EQ(px(out, 255, y)[2], 255);
    }
    // Scaling up and to the same size keep the corners; a bad size gives nothing.
    const Texture small = numbered(4, 4);
    EXPECT_EQ(picture::stretch(small, 4, 4), small);
    const Texture big = picture::stretch(small, 64, 64);
    EXPECT_EQ(px(big, 0, 0)[0], 0);
    EXPECT_EQ(px(big, 63, 63)[0], 3);
    EXPECT_FALSE(picture::stretch(small, 0, 64).valid());
    EXPECT_FALSE(picture::stretch(Texture{}, 64, 64).valid());
}

TEST(PicturePixels, QuarterTurnFollowsTheTruncatedArithmetic) {
    // A 4 x 4 picture turned +90: rows counted from the bottom, so row y of
    // the arithmetic is array row 3 - y. cos(90 degrees) is a tiny positive
    // number, so c*dy - s*dx + 2 for dx = -2 and dy < 0 lands just below an
    // integer and drops to the one below: those pixels shift by one.
    const Texture src = numbered(4, 4);
    const Texture out = picture::rotate(src, 90);
    ASSERT_TRUE(out.valid());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int dy = y - 2, dx = x - 2;
            const double s = std::sin(90 * 0.017453292519943295), c = std::cos(90 * 0.017453292519943295);
            const int r = static_cast<int>(c * dy - s * dx + 2);
            const int q = static_cast<int>(s * dy + c * dx + 2);
            const auto* got = px(out, x, 3 - y);
            if (r < 0 || r >= 4 || q < 0 || q >= 4) {
                EXPECT_EQ(got[3], 0) << x << "," << y;
                EXPECT_EQ(got[0] + got[1] + got[2], 0);
            } else {
                EXPECT_EQ(got[0], q) << x << "," << y;
                EXPECT_EQ(got[1], 3 - r) << x << "," << y;
            }
        }
    // Visually a turn to the left: the top-right corner goes to the top-left.
    EXPECT_EQ(px(out, 1, 0)[0], 3);
    EXPECT_EQ(px(out, 1, 0)[1], 0);
}

TEST(PicturePixels, EachTurnIsAQuarterTurnWithinOnePixel) {
    // Against the exact quarter turn: every pixel that is kept comes from its
    // exact place or one row or column away.
    const Texture src = numbered(256, 256);
    for (double angle : {90.0, -90.0}) {
        const Texture exact = platform::image::rotate90(src, angle < 0);
        const Texture t = picture::rotate(src, angle);
        int kept = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const auto* got = px(t, x, y);
                if (got[3] == 0) continue;
                ++kept;
                const auto* want = px(exact, x, y);
                EXPECT_LE(std::abs(got[0] - want[0]), 1) << angle << " at " << x << "," << y;
                EXPECT_LE(std::abs(got[1] - want[1]), 1) << angle << " at " << x << "," << y;
            }
        EXPECT_GE(kept, 255 * 255);
    }
}

TEST(PicturePixels, FourQuarterTurnsComeBackExceptTheShiftedLines) {
    for (double angle : {90.0, -90.0}) {
        const Texture src = numbered(256, 256);
        Texture t = src;
        for (int i = 0; i < 4; ++i)
            t = picture::rotate(t, angle);
        ASSERT_EQ(t.width, 256);
        int exact = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const auto* got = px(t, x, y);
                if (got[3] == 0) {
                    // Shifted off the picture: only at its edges.
                    EXPECT_TRUE(x <= 1 || y <= 1 || x >= 254 || y >= 254) << x << "," << y;
                    continue;
                }
                // A shift of one pixel in a turn moves a pixel along one
                // axis; two turns of the four can shift the same line.
                const int ex = std::abs(got[0] - x), ey = std::abs(got[1] - y);
                EXPECT_TRUE(ex == 0 || ey == 0) << angle << " at " << x << "," << y;
                EXPECT_LE(ex + ey, 2) << angle << " at " << x << "," << y;
                exact += ex == 0 && ey == 0;
            }
        // Everything off the shifted lines comes back exactly.
        EXPECT_GE(exact, 256 * 256 * 94 / 100) << angle;
    }
}

TEST(PicturePixels, ZeroTurnAndOddSizes) {
    const Texture src = numbered(5, 3);
    EXPECT_EQ(picture::rotate(src, 0), src);
    const Texture turned = picture::rotate(src, 90);
    EXPECT_EQ(turned.width, 5);
    EXPECT_EQ(turned.height, 3);
    EXPECT_FALSE(picture::rotate(Texture{}, 90).valid());
}
