// Screens by screen code, the back rule and the pop-ups, on the real scene.
#include <gtest/gtest.h>

#include "app/nav/screen_table.h"
#include "app_fixture.h"
#include "engine/engine.h"
#include "engine/widgets.h"

namespace {

struct NavApp : TestApp {
    explicit NavApp(const std::filesystem::path& dir) : TestApp(dir) {
        EXPECT_TRUE(start()) << (errors.empty() ? "" : errors.front());
        frames(1);
    }
};

TEST(Navigation, ScreensShowTheirPanelsBarsAndTitles) {
    TempDir dir;
    NavApp t(dir.path());
    auto& c = t.core();

    t.go("3");
    EXPECT_TRUE(c.gobj_panel_main->shown());
    EXPECT_TRUE(c.gobj_panel_panel_button->shown());
    EXPECT_TRUE(c.gobj_panel_panel_vn_logo->shown());
    EXPECT_TRUE(c.gobj_panel_panel_picture_rank->shown());
    EXPECT_FALSE(c.gobj_panel_panel_mode->shown());
    EXPECT_FALSE(c.gobj_panel_homepage->shown());
    EXPECT_FALSE(c.plbtn_btn_return->activeSelf());
    EXPECT_FALSE(c.plbtn_btn_pause->activeSelf());
    EXPECT_TRUE(c.plbtn_btn_setting->activeSelf());
    EXPECT_FALSE(c.plbtn_tex_title->activeSelf());
    EXPECT_FALSE(c.mainpage_img_tips_redspot->activeSelf());
    EXPECT_EQ(c.pghm_tex_ver->text, "Ver. : " + c.g_str_Ver);
    EXPECT_EQ(c.g_n_GameMode, -1);

    // The bar buttons keep what the last screen left where a row says nothing.
    t.go("3.0");
    EXPECT_TRUE(c.gobj_panel_single_main->shown());
    EXPECT_TRUE(c.gobj_panel_panel_mode->shown());
    EXPECT_TRUE(c.plbtn_btn_return->activeSelf());
    EXPECT_EQ(c.plmode_img_mode->sprite, "mode/top_singleplayer");
    t.go("3.1.1.0");
    EXPECT_TRUE(c.plbtn_btn_pause->activeSelf());
    EXPECT_TRUE(c.plbtn_btn_setting->activeSelf()) << "kept from 3.0";
    EXPECT_FALSE(c.gobj_panel_panel_mode->shown());
    EXPECT_EQ(c.plbtn_tex_title->text, "Multi-Player Challenge");

    // Mode picture set while the mode bar stays hidden; re-challenge hidden.
    t.go("3.2.1.1");
    EXPECT_EQ(c.plmode_img_mode->sprite, "mode/top_result");
    EXPECT_FALSE(c.gobj_panel_panel_mode->shown());
    EXPECT_FALSE(c.pgChallRes_btn_reChall->activeSelf());

    t.go("3.20.2.1.0");
    EXPECT_EQ(c.plbtn_tex_title->text, "Ladder  Single Ball Challenge");

    c.g_str_Username = "Ann";
    c.g_n_WorldRank = 12;
    t.go("3.9");
    EXPECT_EQ(c.plpicrank_tex_rank->text, "Ann\n World Ranking: 12");

    // A ladder button shows only while its ladder score is not above 0.
    c.g_nLDAC_Score = 5;
    c.g_nLDSB_Score = 0;
    t.go("3.20");
    EXPECT_FALSE(c.pgLadder_Arcade->activeSelf());
    EXPECT_TRUE(c.pgLadder_SingleB->activeSelf());

    // Codes without a row only clear the panels; the pop-ups that outlive a
    // screen change stay.
    c.gobj_panel_ble_disconnect->SetActive(true);
    t.go("3.3.0");
    EXPECT_FALSE(c.gobj_panel_ladder->shown());
    EXPECT_FALSE(c.gobj_panel_panel_button->shown());
    EXPECT_TRUE(c.gobj_panel_ble_disconnect->shown());
}

TEST(Navigation, AScreenIsRebuiltOnlyWhenItsCodeChanges) {
    TempDir dir;
    NavApp t(dir.path());
    auto& c = t.core();
    t.go("3");
    c.gobj_panel_shop->SetActive(true); // a mark that a rebuild would clear
    t.go("3");
    EXPECT_TRUE(c.gobj_panel_shop->shown()) << "writing the built code again rebuilds nothing";
    t.go("3.9");
    t.go("3");
    EXPECT_FALSE(c.gobj_panel_shop->shown());
    EXPECT_TRUE(c.gobj_panel_main->shown());

    // Several writes in one frame build only the last.
    c.g_str_Menu_Cur = "3.3";
    c.g_str_Menu_Cur = "3.8";
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Pre, "3.8");
    EXPECT_FALSE(c.gobj_panel_ranking->shown());
    EXPECT_TRUE(c.gobj_panel_shop->shown());
}

TEST(Navigation, BackRuleTable) {
    struct Case {
        const char* from;
        const char* to; // null: unchanged
    } cases[] = {
        {"0", nullptr},
        {"1", nullptr},
        {"2", nullptr},
        {"3", nullptr},
        {"3.9", nullptr},
        {"3.0", "3"},
        {"3.20", "3"},
        {"3.8", "3"},
        {"3.0.0.1", "3.0.0.0"},
        {"3.0.2.0.0", "3.0.2"},
        {"3.1.3", "3.1.2"},
        {"3.1.1", "3.1"},
        {"3.1.1.0.0", "3.1.1"},
        {"3.1.1.0.1", "3.1.1.0.0"},
        {"3.2.1.1", "3.2.1.0"},
        {"3.3.0", "3.3"},
        {"3.20.1.1", "3.20.1.0"},
        {"3.20.2.1.0", "3.20.2"},
        {"3.20.2", "3.20"},
        {"3.5", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        auto rule = nav::backFrom(k.from);
        if (!k.to) {
            EXPECT_FALSE(rule.has_value());
        } else {
            ASSERT_TRUE(rule.has_value());
            EXPECT_EQ(rule->to, k.to);
        }
    }
}

TEST(Navigation, ReturnButtonMovesUpWithItsSideEffects) {
    TempDir dir;
    NavApp t(dir.path());
    auto& c = t.core();

    t.go("3");
    c.btn_return();
    EXPECT_EQ(c.g_str_Menu_Cur, "3") << "back from the main menu does nothing";

    // Back from a ladder result reloads the ladder ranking: the old list goes.
    t.go("3.20.2.1.0");
    c.g_lis_DatRank.resize(3);
    c.btn_return();
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Cur, "3.20.2");
    EXPECT_TRUE(c.g_lis_DatRank.empty());
    EXPECT_TRUE(c.gobj_panel_rankingLadder->shown());

    // The return button of the bar is the same rule.
    t.go("3.4");
    t.eng().fire(*c.plbtn_btn_return, engine::Event{});
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Cur, "3");
}

TEST(Navigation, PopUpsAndHomePageButtons) {
    TempDir dir;
    NavApp t(dir.path());
    auto& c = t.core();
    auto& time = t.eng().time();

    // Home page: logon resets the account state and opens the logon form.
    c.g_str_GID = "777";
    time.timeScale = 0.01f;
    c.onHome_BtnLogon();
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Cur, "1");
    EXPECT_NE(c.g_str_GID, "777") << "the account state is reset";
    EXPECT_EQ(time.timeScale, 1.0f);
    EXPECT_TRUE(c.gobj_panel_logon->shown());
    EXPECT_FALSE(c.pgLgn_btn_FB->interactable);

    // Settings pop-up: open freezes the engine, close releases it.
    t.go("3");
    c.onClick_PopUp_SetPage();
    EXPECT_TRUE(c.gobj_panel_setting->shown());
    EXPECT_EQ(time.timeScale, 0.0f);
    c.onClick_PopUp_SetPage();
    EXPECT_FALSE(c.gobj_panel_setting->shown());
    EXPECT_EQ(time.timeScale, 1.0f);

    // About: its web-site button opens the maker's address.
    c.onClick_Set_About();
    EXPECT_TRUE(c.gobj_panel_about_us->shown());
    c.onClick_pgAbout_Web();
    ASSERT_FALSE(t.eng().services().openedUrls().empty());
    EXPECT_EQ(t.eng().services().openedUrls().back(), c.config().makerUrl);
    c.onClick_pgAbout_Quit();
    EXPECT_FALSE(c.gobj_panel_about_us->activeSelf());

    // Exit quits the app.
    t.go("0");
    c.onhmpage_exitgame();
    EXPECT_TRUE(t.eng().services().quitRequested());
}

} // namespace
