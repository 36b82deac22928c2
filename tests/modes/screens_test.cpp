// Screen set-up of the single-player codes, after the navigator cleared them.
#include "tests/modes/modes_fixture.h"

using SinglePlayerScreens = ModesTest;

// All rows run on one app, so each screen must also undo what the row before it left showing. In
// every row exactly one of the pause and return buttons is visible. The ladder results carry the
// plain mode titles, although the ladder games have titles of their own.
TEST_F(SinglePlayerScreens, EachCodeShowsItsPanelsTitleAndBarButtons) {
    core().g_str_Username = "pat";
    core().g_n_WorldRank = 12;
    struct Case {
        const char* code;
        const char* title;
        bool pause, ret;
        const char* panel; // a panel the screen must show
    } cases[] = {
        {"3.0.0", "Arcade Mode", true, false, "gobj_panel_single_game"},
        {"3.0.0.0", "Arcade Mode", false, true, "gobj_panel_single_result"},
        {"3.0.0.1", "Arcade Mode", false, true, "gobj_panel_achievement"},
        {"3.20.0", "Ladder (Arcade)", true, false, "gobj_panel_panel_timer"},
        {"3.20.0.0", "Arcade Mode", false, true, "gobj_panel_panel_mode"},
        {"3.0.1", "Single Ball Mode", true, false, "gobj_panel_single_readysucess"},
        {"3.20.1", "Ladder Single Ball Mode", true, false, "gobj_panel_single_game"},
        {"3.0.1.0", "Single Ball Mode", false, true, "gobj_panel_single_result"},
        {"3.20.1.1", "Single Ball Mode", false, true, "gobj_panel_achievement"},
        {"3.0.2", "Training Mode", false, true, "gobj_panel_training_level"},
        {"3.0.2.0", "Training Mode", true, false, "gobj_panel_chall_p2p"},
        // The training results leave the bar buttons to the game's end (which
        // swaps them); here they stay as the level screen left them.
        {"3.0.2.0.0", "Training Mode", true, false, "gobj_panel_chall_p2p_result"},
    };
    // Looks a widget up by its scene name. The result isn't tested for null, so a name in the
    // table must exist in the scene.
    auto shown = [&](const char* name) { return app.eng().scene().find(name)->shown(); };
    for (auto& c : cases) {
        core().g_str_Menu_Cur = c.code;
        // One frame is enough for the navigator to clear the old screen and the controller to set
        // up the new one.
        frames(1);
        EXPECT_EQ(core().plbtn_tex_title->text, c.title) << c.code;
        EXPECT_TRUE(shown("plbtn_tex_title")) << c.code;
        EXPECT_EQ(shown("plbtn_btn_pause"), c.pause) << c.code;
        EXPECT_EQ(shown("plbtn_btn_return"), c.ret) << c.code;
        EXPECT_TRUE(shown(c.panel)) << c.code;
        // The controller stores the code it has set up, so equality shows that the set-up ran for
        // this row.
        EXPECT_EQ(sp().g_str_Menu_Pre, c.code);
    }
}

TEST_F(SinglePlayerScreens, LadderScreensShowTheLadderRankInsteadOfScores) {
    core().g_str_Username = "pat";
    core().g_str_Menu_Cur = "3.20.0";
    frames(1);
    // In the ladder the name stands alone, without the world ranking line that the plain game adds
    // below.
    EXPECT_EQ(sp().pgGame_tex_username->text, "pat");
    EXPECT_FALSE(sp().pgGame_tex_best->activeSelf());
    core().g_str_Menu_Cur = "3.20.0.0";
    frames(1);
    EXPECT_TRUE(sp().pgRes_tex_ladderRank->shown());
    EXPECT_FALSE(sp().pgRes_tex_best->shown());
    EXPECT_FALSE(sp().pgRes_btn_FB->shown());
    // Going back to the plain game on the same app shows that what the ladder screens hid is
    // turned on again.
    core().g_str_Menu_Cur = "3.0.0";
    frames(1);
    // No rank was set in this test, so the line shows 0.
    EXPECT_EQ(sp().pgGame_tex_username->text, "pat\nWorld Ranking: 0");
    EXPECT_TRUE(sp().pgGame_tex_best->shown());
}
