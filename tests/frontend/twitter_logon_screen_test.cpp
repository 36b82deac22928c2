// The Twitter logon as the window draws it, under Xvfb, against the social
// stand-in and the web server the app runs in-process: the logon form, the
// watch's "Waiting...( n )" line, and the main menu with the account's own
// picture. The user's pick on the sign-in page is the stand-in's; the page
// address the app opens is recorded (no browser is started here). The
// screenshots go to screens/ in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/hoop_app.h"
#include "app/image_picker_core.h"
#include "engine/commands.h"
#include "frontend/desktop/desktop_window.h"
#include "server/qel_tt_work.h"
#include "tests/app/app_fixture.h"

namespace {

TEST(TwitterLogonScreen, TheWatchLineThenTheMainMenuWithTheAccountsPicture) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    desktop::DesktopWindow win(*t.app);
    std::string why;
    ASSERT_TRUE(win.open(&why)) << why;
    t.eng().services().opener = nullptr; // record the page, start no browser
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            win.pumpEvents();
            t.eng().waitForIo(0.02);
            t.clock.advance(1.0 / 30);
            t.app->frame();
            win.draw();
        }
    };
    auto shot = [&](const char* file) {
        std::filesystem::create_directories(HOOP_SCREENS_DIR);
        EXPECT_TRUE(win.screenshot(std::filesystem::path(HOOP_SCREENS_DIR) / file, &why)) << why;
    };
    step(2);
    t.core().g_str_Menu_Cur = "1";
    step(2);
    shot("twitter_logon_form.png");
    t.eng().fire(*t.eng().scene().findAs<engine::Button>("pgLgn_btn_TT"), {});
    for (int i = 0; i < 100 && t.eng().services().openedUrls().empty(); ++i)
        step(1);
    ASSERT_FALSE(t.eng().services().openedUrls().empty());
    std::ostringstream out, err;
    const std::vector<std::string> args{"signin", "alice_hoops"};
    engine::CommandContext ctx{out, err, args, "signin alice_hoops"};
    ASSERT_EQ((*t.eng().commands().find("social"))(ctx), 0) << err.str();

    auto* tt = t.eng().component<qel_tt_work>();
    for (int i = 0; i < 100 && tt->g_n_login < 3; ++i)
        step(1);
    EXPECT_EQ(t.eng().scene().findAs<engine::Text>("tex_logon_msg")->text, "Waiting...( 27 )");
    shot("twitter_logon_waiting.png");
    auto* picker = t.eng().component<ImagePickerCore>();
    for (int i = 0; i < 200 && (t.core().g_str_GID.empty() || picker->OwnTexture().width == 0); ++i)
        step(1);
    step(5);
    EXPECT_EQ(t.core().g_str_Username, "alice_hoops");
    EXPECT_EQ(picker->OwnTexture().width, 96);
    shot("twitter_logon_main_menu.png");

    // The screenshot for sharing reads the window as drawn, at its size.
    t.logText();
    t.eng().StartCoroutine(tt->PostTWScreenshot());
    step(2);
    int w = 0, h = 0;
    (void)win.readPixels(&w, &h);
    EXPECT_NE(
        t.logText().find("twitter screenshot " + std::to_string(w) + "x" + std::to_string(h) + " discarded"),
        std::string::npos);
}

} // namespace
