// The game feedback's widgets as the window draws them, under Xvfb: an
// arcade game (target and bar, rising points, the last-quarter badge, the
// stage banner), its results (statistics, chart, "New best!", countdown),
// a single-ball game's rule and rebound window, and the menus' lines.
// Screenshots go to screens/ in the build folder; each check looks for the
// widget's own colour where the layout puts it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "frontend/desktop/desktop_window.h"
#include "frontend/desktop/view_layout.h"
#include "modes/vn_mode_singleplayer.h"
#include "tests/app/app_fixture.h"
#include "tests/frontend/window_fixture.h"

namespace {

class FeedbackScreens : public WindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        for (int i = 0; i < 600 && link().g_n_BluetoothConnect != 2; ++i)
            step();
        ASSERT_EQ(link().g_n_BluetoothConnect, 2);
        t->core().g_str_Username = "pat";
    }
    // Not logged on: keep the network watch quiet.
    void afterFrame() override { t->core().g_f_Time2ReceiveUpdate = 0; }
    bool untilStep(int s, int limit = 900) {
        for (int i = 0; i < limit && t->core().g_nCountDownStage != s; ++i)
            step();
        return t->core().g_nCountDownStage == s;
    }
    vn_ble_core& link() { return *t->eng().component<vn_ble_core>(); }
    void press(const std::string& name) {
        ASSERT_TRUE(widget(name).shown()) << name;
        t->eng().fire(widget(name), engine::Event{});
        step(2);
    }
    // Pixels of the window inside a widget's rect that are near `rgb`.
    int pixelsNear(const std::string& name, int r, int g, int b) {
        int w = 0, h = 0;
        std::vector<uint8_t> px = win->readPixels(&w, &h);
        int n = 0;
        for (float fy = 0.05f; fy < 1; fy += 0.1f)
            for (float fx = 0.02f; fx < 1; fx += 0.02f) {
                auto [x, y] = pixelOf(name, fx, fy);
                size_t i = (static_cast<size_t>(y) * w + x) * 4;
                n += std::abs(px[i] - r) < 40 && std::abs(px[i + 1] - g) < 40 && std::abs(px[i + 2] - b) < 40;
            }
        return n;
    }
};

TEST_F(FeedbackScreens, ArcadeGameResultsSingleBallAndMenus) {
    t->core().g_str_Menu_Cur = "3.0";
    step(3);
    EXPECT_GT(pixelsNear("fbMenu_tex_arcade", 0xB8, 0xCC, 0xE8), 0);
    saveScreenshot("feedback_menu.png");
    press("pgSingle_btn_Training");
    EXPECT_GT(pixelsNear("fbTrain_tex_level1", 0xBF, 0xD9, 0xFF), 0);
    saveScreenshot("feedback_training_levels.png");
    t->core().g_str_Menu_Cur = "3.0";
    step(3);

    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99));
    step(1);
    saveScreenshot("feedback_go.png");
    for (int i = 0; i < 12; ++i) {
        link().g_b_Shot2_Hit = true;
        step(6);
    }
    link().g_b_Shot2_Hit = true;
    step(3);
    EXPECT_GT(pixelsNear("fbGame_img_targetBar", 0x4C, 0xD9, 0x64), 5); // the bar's fill
    EXPECT_TRUE(widget("fbGame_tex_points").shown());
    saveScreenshot("feedback_arcade_points.png");
    t->core().g_f_Time = 46;
    step(2);
    EXPECT_GT(pixelsNear("fbGame_img_badgeBg", 0xFF, 0xB0, 0x00), 5);
    saveScreenshot("feedback_arcade_last_quarter.png");
    link().g_b_Shot2_Hit = true;
    step(3);
    for (int i = 0; i < 12; ++i) {
        link().g_b_Shot2_Hit = true;
        step(3);
    }
    t->core().g_f_Time = 59.9f;
    ASSERT_TRUE(untilStep(777, 30));
    step(2);
    EXPECT_TRUE(widget("fbReady_tex_stageCleared").shown());
    saveScreenshot("feedback_stage_cleared.png");
    ASSERT_TRUE(untilStep(99));
    link().g_b_Shot2_Hit = true;
    step(3);
    t->core().g_f_Time = 59.9f;
    ASSERT_TRUE(untilStep(310, 300));
    step(3);
    EXPECT_GT(pixelsNear("fbRes_img_bar1", 0xFF, 0xB0, 0x00), 5);
    EXPECT_TRUE(widget("fbRes_tex_newBest").shown());
    saveScreenshot("feedback_arcade_results.png");

    t->core().g_str_Menu_Cur = "3.0";
    step(3);
    press("pgSingle_btn_SingleBall");
    ASSERT_TRUE(untilStep(99));
    link().g_b_Shot2_Vib = true;
    step(8);
    EXPECT_TRUE(widget("fbGame_tex_rebound").shown());
    EXPECT_GT(pixelsNear("fbGame_tex_rebound", 0xFF, 0xB0, 0x00), 0);
    saveScreenshot("feedback_single_ball_rebound.png");
    ASSERT_TRUE(untilStep(310, 300));
    step(3);
    saveScreenshot("feedback_single_ball_results.png");
}

} // namespace
