// Whole arcade games against the simulated hoop.
#include "app/game_controls.h"
#include "tests/modes/modes_fixture.h"

using ArcadeGame = ModesTest;

TEST_F(ArcadeGame, CountDownTwoStagesResultsAndReturn) {
    press("pgSingle_btn_Arcade");
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.0");
    EXPECT_EQ(core().g_n_GameMode, 1);
    // READY (3 s), then 5 4 3 2 1 on the hoop, then the stage's 60 and on.
    auto times = hoopTimes(30 * 9);
    if (!times.empty() && times.front() != 5) times.erase(times.begin()); // what the menu left
    EXPECT_EQ(times, (std::vector<int>{5, 4, 3, 2, 1, 60, 59}));
    ASSERT_EQ(core().g_nCountDownStage, 99);
    EXPECT_EQ(hoop().score1, 50); // the stage's target

    // 25 baskets, one a second, all in the first three quarters: exactly 50.
    for (int i = 0; i < 25; ++i) {
        shot();
        seconds(1);
    }
    EXPECT_EQ(core().g_n_Score_Cur, 50);
    EXPECT_EQ(hoop().score2, 50);
    EXPECT_EQ(std::count(core().g_str_BestACProcess.begin(), core().g_str_BestACProcess.end(), '@'), 25);
    EXPECT_EQ(core().g_str_BestACProcess.rfind("1_", 0), 0u);
    ASSERT_TRUE(untilStep(280, 60));
    frames(2);
    EXPECT_EQ(core().g_n_ArcadeStage, 2);
    EXPECT_EQ(core().g_n_Score_Cur, 50); // kept over the stages
    seconds(1);
    EXPECT_EQ(hoop().score1, 125);

    // Stage 2 without a basket misses its target: time's up and the results.
    ASSERT_TRUE(untilStep(290, 80));
    EXPECT_EQ(app.eng().scene().findAs<engine::Text>("pgReady_tex_msg")->text, "TIME'S UP");
    ASSERT_TRUE(untilStep(310, 5));
    frames(2);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.0.0");
    EXPECT_TRUE(core().gobj_panel_single_result->shown());
    EXPECT_EQ(core().g_n_Score_Highest_A, 50);
    EXPECT_EQ(core().g_n_Score_Last_A, 50);
    EXPECT_EQ(core().g_ACH_Arcade_nPlayCount, 1);
    EXPECT_EQ(core().g_ACH_nTotalScore, 50);
    EXPECT_TRUE(queued("Post_BestAC"));
    EXPECT_EQ(app.eng().scene().findAs<engine::Text>("pgRes_tex_score")->text, "050");

    // 30 s later the single-player menu returns and the hoop is cleared.
    seconds(29);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.0.0");
    seconds(2);
    EXPECT_EQ(core().g_nCountDownStage, 320);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0");
    seconds(0.5);
    // Cleared ("$END?"); the time display then shows the menu's keep-alive.
    EXPECT_EQ(hoop().score1, -1);
    EXPECT_EQ(hoop().score2, -1);
    EXPECT_EQ(sfx().g_n_LastPlayMusicID, 0);
}

TEST_F(ArcadeGame, LastQuarterBasketsScoreThree) {
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99, 20));
    // A time scale between 0 and 1 holds the app's clock at 0 while the
    // routine still runs: the basket falls exactly at the time set.
    app.eng().time().timeScale = 0.5f;
    struct Case {
        float t;
        int points;
    } cases[] = {{44.99f, 2}, {45.0f, 3}, {59.0f, 3}, {0.5f, 2}};
    for (auto c : cases) {
        int before = core().g_n_Score_Cur;
        core().g_f_Time = c.t;
        flagShot();
        frames(1);
        EXPECT_EQ(core().g_n_Score_Cur - before, c.points) << "at " << c.t;
    }
    EXPECT_EQ(core().g_str_BestACProcess, "1_44.99_2@1_45_3@1_59_3@1_0.5_2@");
}

TEST_F(ArcadeGame, FastScoringEarnsTheWindowAchievements) {
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99, 20));
    // Six baskets in about two seconds: the sixth makes 12 points inside five seconds.
    for (int i = 0; i < 5; ++i) {
        flagShot();
        frames(10);
    }
    EXPECT_FALSE(earned(14, 0));
    flagShot();
    frames(1);
    EXPECT_TRUE(earned(14, 0));
    EXPECT_EQ(core().g_n_ach_acarde_5s_Score, 0);
    EXPECT_TRUE(queued("Post_Achieve"));
}

TEST_F(ArcadeGame, LadderGameWithoutPointsPostsNothing) {
    core().g_str_Menu_Cur = "3.20";
    frames(2);
    sp().g_fTime_Arcade = 3;
    press("pgLadder_Arcade");
    EXPECT_EQ(core().g_n_GameMode, 101);
    ASSERT_TRUE(untilStep(310, 30));
    frames(3);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.20.0.0");
    EXPECT_EQ(app.eng().scene().findAs<engine::Text>("pgRes_tex_ladderRank")->text, "Fail");
    EXPECT_TRUE(app.eng().scene().find("pgRes_tex_ladderRank")->shown());
    EXPECT_FALSE(queued("Post_LDAC_AC"));
    EXPECT_EQ(core().g_n_Score_Highest_A, 0);
}

TEST_F(ArcadeGame, TheAchievementsViewHoldsTheResults) {
    sp().g_fTime_Arcade = 3;
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(310, 30));
    frames(2);
    core().g_str_Menu_Cur = "3.0.0.1";
    seconds(40);
    EXPECT_EQ(core().g_nCountDownStage, 310);
    EXPECT_TRUE(core().gobj_panel_achievement->shown());
}

TEST_F(ArcadeGame, EveryGameCallsItsLastQuarter) {
    // The first game ends in its last quarter; the second must still call its own.
    sp().g_fTime_Arcade = 4;
    auto calls = [&] {
        auto& h = app.eng().audio().history();
        return std::count(h.begin(), h.end(), std::string("sound/voice_00"));
    };
    for (int game = 1; game <= 2; ++game) {
        press("pgSingle_btn_Arcade");
        ASSERT_TRUE(untilStep(290, 20));
        frames(2);
        EXPECT_EQ(calls(), game);
        core().g_str_Menu_Cur = "3.0";
        frames(2);
    }
}

TEST_F(ArcadeGame, StageFourEndsTheGameAndTheResultsGiveTheirMilestones) {
    sp().g_fTime_Arcade = 3;
    core().g_ACH_Arcade_nPlayCount = 99;    // this game is the 100th
    core().g_ACH_nTotalScore = 10000 - 349; // and brings the total to 10000
    press("pgSingle_btn_Arcade");
    // Each of the first three stages just reaches its target; stage 4 has none.
    for (int target : {50, 125, 225, 349}) {
        ASSERT_TRUE(untilStep(99, 20)) << "stage for " << target;
        core().g_n_Score_Cur = target;
        ASSERT_TRUE(core().g_n_ArcadeStage == 4 ? untilStep(290, 5) : untilStep(280, 5)) << target;
    }
    EXPECT_EQ(core().g_n_ArcadeStage, 4);
    ASSERT_TRUE(untilStep(310, 5));
    struct Case {
        int t0, t1;
        bool earned;
    } cases[] = {{1, 2, true}, {2, 0, true},  {2, 1, true},  {2, 2, false}, // 349: above 299, not above 349
                 {3, 0, true}, {3, 1, false}, {11, 0, true}, {11, 1, false}};
    for (auto c : cases)
        EXPECT_EQ(earned(c.t0, c.t1), c.earned) << c.t0 << "," << c.t1;
}

TEST_F(ArcadeGame, TheShellsArcadeStartLeavesTheClockTexts) {
    auto* seconds = app.eng().scene().findAs<engine::Text>("pltimer_tex_time");
    seconds->text = "17";
    core().g_n_Score_Cur = 40;
    core().gameControls().onClick_SinglePlayer_Arcade();
    EXPECT_EQ(core().g_n_GameMode, 1);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.0");
    EXPECT_EQ(core().g_n_Score_Cur, 0);
    EXPECT_EQ(seconds->text, "17");
    press("pgSingle_btn_Arcade");
    EXPECT_EQ(seconds->text, "60");
}
