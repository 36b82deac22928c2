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
#include "tests/frontend/window_fixture.h"

namespace {

using PushToastScreen = WindowFixture;

TEST_F(PushToastScreen, ANotificationShowsOverTheScreenForAFewSeconds) {
    platform::push::Notification n;
    n.title = "Challenge";
    n.body = "bob_dunks is challenging you (Arcade).";
    t->eng().component<PushToast>()->show(n);
    step(2);
    // The toast's dark face where the layout puts it.
    auto darkPixels = [&] {
        int w = 0, h = 0;
        std::vector<uint8_t> px = win->readPixels(&w, &h);
        int dark = 0;
        for (float f = 0.05f; f < 1; f += 0.1f) {
            auto [x, y] = pixelOf("push_panel_toast", f, 0.9f);
            size_t i = (static_cast<size_t>(y) * w + x) * 4;
            dark += std::abs(px[i] - 0x26) < 24 && std::abs(px[i + 1] - 0x30) < 24 &&
                    std::abs(px[i + 2] - 0x3D) < 24;
        }
        return dark;
    };
    EXPECT_GT(darkPixels(), 5);
    saveScreenshot("push_toast.png");
    step(30 * 5);
    EXPECT_FALSE(widget("push_panel_toast").shown());
}

} // namespace
