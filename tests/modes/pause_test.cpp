// The pause button and the pause panel's continue and stop.
#include "app/game_controls.h"
#include "tests/modes/modes_fixture.h"

using PauseControls = ModesTest;

TEST_F(PauseControls, PauseFreezesTheGameAndContinueResumes) {
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99, 20));
    seconds(1);
    press("plbtn_btn_pause");
    EXPECT_TRUE(core().gobj_panel_pause->shown());
    EXPECT_EQ(app.eng().time().timeScale, 0.0f);
    // Both clocks are read after the pause and compared exactly below, since they must not move by
    // even one frame.
    const float t = core().g_f_Time;
    const float window = core().g_f_ach_acarde_5s;
    // The flag stays raised throughout the pause. If continuing didn't drop it, the first frame of
    // play would score it.
    flagShot();
    seconds(5);
    EXPECT_EQ(core().g_f_Time, t);
    EXPECT_EQ(core().g_f_ach_acarde_5s, window);
    EXPECT_EQ(core().g_n_Score_Cur, 0);
    press("pgPause_btn_Continue");
    EXPECT_FALSE(core().gobj_panel_pause->shown());
    EXPECT_FALSE(ble().g_b_Shot2_Hit); // a basket during the pause is dropped
    seconds(1);
    EXPECT_NEAR(core().g_f_Time, t + 1.0f, 0.1f);
    EXPECT_EQ(core().g_n_Score_Cur, 0);
}

TEST_F(PauseControls, StopReturnsOneLevelUpAndClearsTheHoop) {
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99, 20));
    seconds(1);
    // One second into a 60 s stage. This shows that the hoop display is in use, so the cleared
    // state checked below comes from the stop.
    ASSERT_EQ(hoop().time, 59);
    press("plbtn_btn_pause");
    press("pgPause_btn_Stop");
    EXPECT_EQ(core().g_nCountDownStage, -1);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0");
    // Stop has to restore the time scale as well as leave the game, or the menus and the next game
    // would stay frozen.
    EXPECT_EQ(app.eng().time().timeScale, 1.0f);
    EXPECT_EQ(sfx().g_nReqPlay_Music_static, 0);
    // The clearing reaches the simulated hoop through the link, which takes some frames.
    seconds(0.5);
    EXPECT_EQ(hoop().score2, -1); // cleared ("$END?")
    EXPECT_TRUE(core().gobj_panel_single_main->shown());
    EXPECT_FALSE(core().gobj_panel_pause->shown());
}

TEST_F(PauseControls, StopMovesEachGameCodeUp) {
    struct Case {
        const char* from;
        int mode;
        const char* to;
    } cases[] = {{"3.0.0", 1, "3.0"},      {"3.0.1", 0, "3.0"},         {"3.0.2.0", 5, "3.0.2"},
                 {"3.2.0", 30, "3.2"},     {"3.2.1", 3, "3.2"},         {"3.20.0", 101, "3.20"},
                 {"3.20.1", 100, "3.20"},  {"3.20.2.0", 300, "3.20.2"}, {"3.20.2.1", 500, "3.20.2"},
                 {"3.1.1.0", 25, "3.1.1"}, {"3.1.1.0", 35, "3.1"},      {"3.4", -1, "3.4"}};
    for (auto c : cases) {
        core().g_str_Menu_Cur = c.from;
        core().g_n_GameMode = c.mode;
        core().gameControls().onClick_Pause_Stop();
        EXPECT_EQ(core().g_str_Menu_Cur, c.to) << c.from << " in mode " << c.mode;
    }
}

TEST_F(PauseControls, PauseOutsideAGameDoesNothingAndARoomMatchRunsOn) {
    // The fixture left the menu at 3.0 with no game started, so there is nothing to pause.
    core().gameControls().Game_Pause();
    EXPECT_FALSE(core().gobj_panel_pause->shown());
    EXPECT_EQ(app.eng().time().timeScale, 1.0f);
    core().g_n_GameMode = 25;
    core().g_str_Menu_Cur = "3.1.1.0";
    frames(2);
    // In mode 25 the panel opens but the time scale stays 1, because the match goes on for the
    // other players.
    core().gameControls().Game_Pause();
    EXPECT_TRUE(core().gobj_panel_pause->shown());
    EXPECT_EQ(app.eng().time().timeScale, 1.0f);
}

// The pause comes from the engine's background and foreground calls, not from the button, and
// works as early as two frames after the game was chosen.
TEST_F(PauseControls, ComingBackToTheForegroundPausesAGame) {
    press("pgSingle_btn_SingleBall");
    frames(2);
    app.eng().pause(true);
    app.eng().pause(false);
    EXPECT_TRUE(core().gobj_panel_pause->shown());
    EXPECT_EQ(app.eng().time().timeScale, 0.0f);
}
