/*
 * Checks the geometry that splits a window into a phone frame and a strip to its right, then the
 * conversions that rest on it: window pixels to scene units, scene rects to pixels, and nested
 * widget rects to absolute ones. Each test builds its layout with forWindow, whose scale and frame
 * position the conversions use.
 */
#include "frontend/desktop/view_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using desktop::ViewLayout;

TEST(ViewLayout, PhoneFrameStays916InsideTheWindowWithTheStripBeside) {
    struct Case {
        int w, h;
    } cases[] = {{630, 800}, {1260, 1600}, {2000, 800}, {400, 1600}, {300, 320}, {2, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ViewLayout v = ViewLayout::forWindow(c.w, c.h);
        // Sizes are whole pixels, so one pixel of width moves the ratio by 1/height; the second
        // term allows for that and matters most in the 2x2 window.
        EXPECT_NEAR(static_cast<double>(v.phone.w) / v.phone.h, 720.0 / 1280, 0.02 + 1.0 / v.phone.h);
        EXPECT_GE(v.phone.x, 0);
        EXPECT_GE(v.phone.y, 0);
        EXPECT_LE(v.phone.x + v.phone.w, v.strip.x) << "the strip does not cover the frame";
        EXPECT_LE(v.phone.y + v.phone.h, std::max(c.h, 2));
        EXPECT_EQ(v.strip.x + v.strip.w, std::max(c.w, 2));
        EXPECT_FLOAT_EQ(v.scale, v.phone.w / 720.0f);
    }
    // The default window is filled by the frame and the strip.
    ViewLayout d = ViewLayout::forWindow(desktop::kDefaultWindowWidth, desktop::kDefaultWindowHeight);
    EXPECT_EQ(d.phone.w, 450);
    EXPECT_EQ(d.phone.h, 800);
}

TEST(ViewLayout, WindowPixelsAndSceneUnitsMapBothWays) {
    // A frame 900 wide over 720 scene units gives the scale, so 125 pixels come back as 100 units.
    ViewLayout v = ViewLayout::forWindow(1260, 1600); // scale 1.25, frame at x 0
    float sx = 0, sy = 0;
    ASSERT_TRUE(v.toScene(v.phone.x + 125, v.phone.y + 250, &sx, &sy));
    EXPECT_NEAR(sx, 100, 1);
    EXPECT_NEAR(sy, 200, 1);
    EXPECT_FALSE(v.toScene(v.strip.x + 5, 10, &sx, &sy)) << "the strip is not the scene";
    desktop::PixelRect r = v.toFrame({100, 200, 400, 80});
    EXPECT_EQ(r.x, 125);
    EXPECT_EQ(r.y, 250);
    EXPECT_EQ(r.w, 500);
    EXPECT_EQ(r.h, 100);

    // Nested rects add up their parents' corners.
    engine::Panel outer("outer");
    outer.rect = {10, 20, 700, 700};
    auto* inner = outer.addChild(std::make_unique<engine::Button>("b"));
    inner->rect = {5, 6, 50, 60};
    // Only the corner accumulates: x is 10 + 5 and y is 20 + 6, while the size stays the widget's
    // own.
    engine::Rect a = desktop::absoluteRect(*inner);
    EXPECT_FLOAT_EQ(a.x, 15);
    EXPECT_FLOAT_EQ(a.y, 26);
    EXPECT_FLOAT_EQ(a.w, 50);
}

} // namespace
