// The push toast as the window draws it, under Xvfb: a received
// notification over the home page, gone after its few seconds. The
// screenshot goes to screens/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/hoop_app.h"
#include "app/push/push_toast.h"
#include "frontend/desktop/desktop_window.h"
#include "frontend/desktop/view_layout.h"
#include "tests/app/app_fixture.h"

namespace {

TEST(PushToastScreen, ANotificationShowsOverTheScreenForAFewSeconds) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    desktop::DesktopWindow win(*t.app);
    std::string why;
    ASSERT_TRUE(win.open(&why)) << why;
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            win.pumpEvents();
            t.clock.advance(1.0 / 30);
            t.app->frame();
            win.draw();
        }
    };
    step(3);
    platform::push::Notification n;
    n.title = "Challenge";
    n.body = "bob_dunks is challenging you (Arcade).";
    t.eng().component<PushToast>()->show(n);
    step(2);
    // The toast's dark face where the layout puts it.
    auto darkPixels = [&] {
        int w = 0, h = 0;
        std::vector<uint8_t> px = win.readPixels(&w, &h);
        engine::Rect rect = desktop::absoluteRect(*t.eng().scene().find("push_panel_toast"));
        desktop::ViewLayout v = win.layout();
        int dark = 0;
        for (float f = 0.05f; f < 1; f += 0.1f) {
            int x = v.phone.x + static_cast<int>((rect.x + rect.w * f) * v.scale);
            int y = v.phone.y + static_cast<int>((rect.y + rect.h * 0.9f) * v.scale);
            size_t i = (static_cast<size_t>(y) * w + x) * 4;
            dark += std::abs(px[i] - 0x26) < 24 && std::abs(px[i + 1] - 0x30) < 24 &&
                    std::abs(px[i + 2] - 0x3D) < 24;
        }
        return dark;
    };
    EXPECT_GT(darkPixels(), 5);
    std::filesystem::create_directories(HOOP_SCREENS_DIR);
    EXPECT_TRUE(win.screenshot(std::filesystem::path(HOOP_SCREENS_DIR) / "push_toast.png", &why)) << why;
    step(30 * 5);
    EXPECT_FALSE(t.eng().scene().find("push_panel_toast")->shown());
}

} // namespace
