// Single-ball games against the simulated hoop.
#include "tests/modes/modes_fixture.h"

// Plays games through the app's own menu buttons and frame loop, then checks the core's state, the
// voice requests and the posts to the server. A game is in play while g_nCountDownStage is 99; it
// goes to 290 when the time runs out and shows its results at 310. startPlay brings a single-ball
// game to 99, and shots or rim hits are fed in from there. A test that stops shooting lets the
// clock run out, which is how these games reach their results.
class SingleBallGame : public ModesTest {
protected:
    void startPlay() {
        press("pgSingle_btn_SingleBall");
        ASSERT_EQ(core().g_n_GameMode, 0);
        ASSERT_TRUE(untilStep(99, 20));
    }
};

TEST_F(SingleBallGame, ABasketRestartsTheShotClock) {
    startPlay();
    seconds(2.5);
    shot();
    // The basket is counted some frames after the shot, so this stops at the first frame that
    // shows it. The clock is then read just after its restart: about 2.5 s had run, and less than
    // 0.2 s may show now.
    for (int i = 0; i < 10 && core().g_n_Score_Cur == 0; ++i)
        frames(1);
    EXPECT_EQ(core().g_n_Score_Cur, 1);
    EXPECT_LT(core().g_f_Time, 0.2f);
    EXPECT_EQ(core().g_nCountDownStage, 99);
    // The hoop shows 3 just after the basket, then 2.
    auto times = hoopTimes(20);
    ASSERT_GE(times.size(), 2u);
    // Only the last two times are compared, since the list may begin with ones shown before the
    // basket.
    EXPECT_EQ(std::vector<int>(times.end() - 2, times.end()), (std::vector<int>{3, 2}));
    EXPECT_EQ(core().g_str_BestACProcess.rfind("0_", 0), 0u);
}

TEST_F(SingleBallGame, ARimHitGivesExactlyOneMoreSecond) {
    startPlay();
    seconds(1.5);
    rim();
    int waited = 0;
    // The frames waited are part of the clock expected below: 3 frames at 30 a second make it 0.5
    // + 0.1 = 0.6 s.
    while (!core().g_b_singleball_vibra && waited < 10) {
        frames(1);
        ++waited;
    }
    ASSERT_TRUE(core().g_b_singleball_vibra);
    EXPECT_NEAR(core().g_f_Time, 0.5f + 1.0f / 30 * waited, 0.1f);
    // A second rim hit while the window is open changes nothing.
    float t = core().g_f_Time;
    // The flag is set directly, so the very next frame sees the hit. The clock may then gain that
    // frame's 1/30 s and nothing else.
    ble().g_b_Shot1_Vib = true;
    frames(1);
    EXPECT_NEAR(core().g_f_Time, t + 1.0f / 30, 0.001f);
    // No basket: the game ends one second after the rim hit.
    int more = 1;
    // The count starts at 1 for the frame already run with the second hit. The limit of 60 ends
    // the loop if the game does not.
    while (core().g_nCountDownStage == 99 && more < 60) {
        frames(1);
        ++more;
    }
    EXPECT_EQ(core().g_nCountDownStage, 290);
    EXPECT_NEAR(more, 31, 1);
    EXPECT_EQ(core().g_n_Score_Cur, 0);
}

TEST_F(SingleBallGame, TenCleanBasketsEarnTheRunOnce) {
    startPlay();
    for (int i = 0; i < 9; ++i) {
        flagShot();
        frames(3);
    }
    EXPECT_FALSE(earned(14, 2));
    // A rim hit: the run restarts at the next basket.
    ble().g_b_Shot2_Vib = true;
    frames(2);
    // This basket is the first of the new run, so nine more are needed. The run is earned at the
    // 19th basket of the game, and its counter goes back to 0.
    flagShot();
    frames(3);
    EXPECT_EQ(core().g_n_ach_single_10shot, 1);
    for (int i = 0; i < 9; ++i) {
        flagShot();
        frames(3);
    }
    EXPECT_TRUE(earned(14, 2));
    EXPECT_EQ(core().g_n_ach_single_10shot, 0);
    for (int i = 0; i < 10; ++i) {
        flagShot();
        frames(3);
    }
    EXPECT_TRUE(earned(14, 2)); // still once
    EXPECT_EQ(core().g_n_Score_Cur, 29);
}

TEST_F(SingleBallGame, EveryTenthBasketAlternatesItsVoice) {
    startPlay();
    std::vector<int> voices;
    for (int i = 0; i < 30; ++i) {
        flagShot();
        frames(1);
        // Read after one frame, because the sound player sets the request back to -1 once it has
        // served it.
        if (core().g_n_Score_Cur % 10 == 0) voices.push_back(sfx().g_nReqPlay_Voice_static);
        frames(2);
    }
    EXPECT_EQ(voices, (std::vector<int>{29, 30, 29}));
}

// The single-ball ranking is made of these posts: the last and the best score.
TEST_F(SingleBallGame, ANewBestIsKeptAndPostedAsTheSingleBallScore) {
    startPlay();
    for (int i = 0; i < 5; ++i) {
        flagShot();
        frames(3);
    }
    ASSERT_TRUE(untilStep(310, 10));
    frames(2);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.1.0");
    EXPECT_EQ(core().g_n_Score_Highest, 5);
    EXPECT_EQ(core().g_n_Score_Last, 5);
    EXPECT_EQ(core().g_ACH_SingleBall_nPlayCount, 1);
    EXPECT_TRUE(earned(1, 3));
    EXPECT_FALSE(queued("Post_BestAC"));
    EXPECT_FALSE(queued("Post_LDSB_AC"));
    bool posted = false;
    // The post may already have moved from the queue to a sending slot, so both places count. In a
    // slot, its fields must hold the last and the best score, both 5 here.
    for (auto& s : core().g_lis_SData)
        if (s.bReq && s.sType == "Post_Score") posted = s.sTex0 == "SB" && s.nV0 == 5 && s.nV1 == 5;
    EXPECT_TRUE(posted || queued("Post_Score"));
}

TEST_F(SingleBallGame, LadderGameWithoutPointsShowsFail) {
    core().g_str_Menu_Cur = "3.20";
    frames(2);
    press("pgLadder_SingleB");
    EXPECT_EQ(core().g_n_GameMode, 100);
    ASSERT_TRUE(untilStep(310, 20));
    frames(2);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.20.1.0");
    EXPECT_EQ(app.eng().scene().findAs<engine::Text>("pgRes_tex_ladderRank")->text, "Fail");
    EXPECT_FALSE(queued("Post_LDSB_AC"));
}

TEST_F(SingleBallGame, TheResultsGiveTheScoreAndPlayCountMilestones) {
    core().g_ACH_SingleBall_nPlayCount = 99; // this game is the 100th
    startPlay();
    for (int i = 0; i < 10; ++i) {
        flagShot();
        frames(3);
    }
    ASSERT_TRUE(untilStep(310, 10));
    struct Case {
        int t0, t1;
        bool earned;
    } cases[] = {{1, 3, true}, {4, 0, true}, {4, 1, false}, {5, 0, true}, {5, 1, false}};
    // Ten points in the hundredth game reach the first step of groups 4 and 5, and must not give
    // the second.
    for (auto c : cases)
        EXPECT_EQ(earned(c.t0, c.t1), c.earned) << c.t0 << "," << c.t1;
}

// A medal earned in an arcade game does not stand on the results of a
// single-ball game that earned none.
TEST_F(SingleBallGame, AnEarlierGamesMedalIsGoneFromTheNextResults) {
    press("pgSingle_btn_Arcade");
    ASSERT_TRUE(untilStep(99, 20));
    for (int i = 0; i < 6; ++i) {
        flagShot();
        frames(10);
    }
    ASSERT_TRUE(earned(14, 0));
    core().g_f_Time = sp().g_fTime_Arcade; // the stage ends short of its target
    ASSERT_TRUE(untilStep(310, 10));
    frames(2);
    auto* medalText = app.eng().scene().findAs<engine::Text>("pgRes_tex_reward");
    ASSERT_TRUE(medalText->shown());
    EXPECT_NE(medalText->text.find("unlocked!"), std::string::npos);

    // The menu is set back without restarting the app, so the second game's results use the same
    // medal text object as the first.
    core().g_str_Menu_Cur = "3.0";
    frames(2);
    startPlay();
    ASSERT_TRUE(untilStep(310, 10));
    frames(2);
    EXPECT_EQ(core().g_n_Score_Cur, 0);
    EXPECT_FALSE(medalText->shown());
    EXPECT_FALSE(app.eng().scene().find("pgRes_img_reward")->shown());
}
