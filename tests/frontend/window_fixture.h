// A whole app in its desktop window under Xvfb, on the manual clock: the
// frames as the window's loop runs them, widgets by name, the window pixel a
// widget's point lands on, and screenshots into screens/ in the build folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/hoop_app.h"
#include "frontend/desktop/desktop_window.h"
#include "frontend/desktop/view_layout.h"
#include "tests/app/app_fixture.h"

class WindowFixture : public ::testing::Test {
protected:
    // The app's window open and three frames drawn.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        step(3);
    }
    void TearDown() override {
        win.reset();
        t.reset();
    }

    // Starts the app (`adjust` changes its options) and opens its window.
    void openWindow(const std::function<void(HoopAppOptions&)>& adjust = {}) {
        t = std::make_unique<TestApp>(dir.path(), 7, adjust);
        ASSERT_TRUE(t->start());
        win = std::make_unique<desktop::DesktopWindow>(*t->app);
        std::string why;
        ASSERT_TRUE(win->open(&why)) << why;
        std::filesystem::create_directories(HOOP_SCREENS_DIR);
    }
    // One frame as the window's loop runs it, `n` times.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            win->pumpEvents();
            t->clock.advance(1.0 / 30);
            t->app->frame();
            afterFrame();
            win->draw();
        }
    }
    // What a test does after each frame's app work, before the frame is drawn.
    virtual void afterFrame() {}

    engine::Widget& widget(const std::string& name) {
        engine::Widget* w = t->eng().scene().find(name);
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // Window pixel of a point given in a widget's own rect (0..1 of its size).
    std::pair<int, int> pixelOf(const std::string& name, float fx = 0.5f, float fy = 0.5f) {
        engine::Rect r = desktop::absoluteRect(widget(name));
        desktop::ViewLayout v = win->layout();
        return {v.phone.x + static_cast<int>((r.x + r.w * fx) * v.scale),
                v.phone.y + static_cast<int>((r.y + r.h * fy) * v.scale)};
    }
    void saveScreenshot(const std::string& file) {
        std::string why;
        EXPECT_TRUE(win->screenshot(std::filesystem::path(HOOP_SCREENS_DIR) / file, &why)) << why;
    }

    TempDir dir;
    std::unique_ptr<TestApp> t;
    std::unique_ptr<desktop::DesktopWindow> win;
};
