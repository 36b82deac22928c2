// Training levels against the coach.
#include "tests/modes/modes_fixture.h"

// Plays training games from a level's button to the results and checks the coach's throws, the
// verdict and what a pass unlocks. startLevel takes the number shown on the button, from 1, while
// the core and pass() count from 0: the button for level 3 is index 2. Some tests play the whole
// game; others wait for step 300, when play is over but not yet judged, and set the scores there
// to choose the verdict.
class TrainingGame : public ModesTest {
protected:
    void startLevel(int shown) {
        press("pgSingle_btn_Training");
        frames(2);
        ASSERT_EQ(core().g_str_Menu_Cur, "3.0.2");
        ASSERT_TRUE(core().gobj_panel_chall_p2p->shown() == false);
        auto* button = core().pgTraining_btn_level[shown - 1];
        button->interactable = true; // a locked level, opened for the test
        press(("pgTraining_btn_level_" + std::to_string(shown)).c_str());
        ASSERT_EQ(core().g_n_TrainingLevel, shown - 1);
        ASSERT_TRUE(untilStep(99, 20));
    }
    int pass(int index) { return core().g_lis_DAT_Training[static_cast<size_t>(index)].nPass; }
    engine::Text* result() { return app.eng().scene().findAs<engine::Text>("pgChallRes_tex_result"); }
};

TEST_F(TrainingGame, TheCoachThrowsEveryIntervalAndNeverMissesFourInARow) {
    startLevel(1);
    app.logText();
    std::vector<float> rises;
    int score = core().g_n_AI_Score;
    float played = 0;
    while (core().g_nCountDownStage == 99) {
        frames(1);
        played += 1.0f / 30;
        EXPECT_LE(core().g_nCoachMissCount, 3);
        // A rise in the coach's score marks a basket, worth 2 points. The play time of each is
        // kept for the interval check below.
        if (core().g_n_AI_Score != score) {
            EXPECT_EQ(core().g_n_AI_Score - score, 2);
            score = core().g_n_AI_Score;
            rises.push_back(played);
        }
    }
    // Eight throws in 20 s, each after 2.4 s; the log names each one.
    std::string log = app.logText();
    int throws = 0, missesInRow = 0, longest = 0;
    // Each newline found closes a line that starts after the newline before it. Whole lines are
    // compared, so a longer message that contains "hit" is not counted.
    for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos; ++at) {
        size_t start = log.rfind('\n', at - 1);
        std::string line = log.substr(start == std::string::npos ? 0 : start + 1,
                                      at - (start == std::string::npos ? 0 : start + 1));
        if (line == "hit") ++throws, missesInRow = 0;
        // Both parts after the if belong to it. The lines miss, miss, hit, miss give four throws
        // and a longest run of 2.
        if (line == "miss") ++throws, longest = std::max(longest, ++missesInRow);
    }
    EXPECT_EQ(throws, 8);
    EXPECT_LE(longest, 3);
    for (float r : rises) {
        // A basket must fall on a multiple of the interval: one at 7.2 s gives 3. The tolerance of
        // 0.1 is 0.24 s, about seven frames.
        float k = r / 2.4f;
        EXPECT_NEAR(k, std::round(k), 0.1f) << "a coach basket at " << r << " s";
    }
}

TEST_F(TrainingGame, APassUnlocksTheNextLevelAndPostsTheUnlockText) {
    startLevel(1);
    // A basket every half second makes about 40 in 20 s, out of reach of a coach with eight throws
    // at 2 points.
    while (core().g_nCountDownStage == 99) {
        flagShot();
        frames(15);
    }
    ASSERT_TRUE(untilStep(310, 5));
    frames(2);
    EXPECT_EQ(result()->text, "Pass");
    EXPECT_EQ(result()->color, engine::Color::yellow());
    EXPECT_EQ(pass(1), 1);
    EXPECT_TRUE(core().pgTraining_btn_level[1]->interactable);
    // The selection has moved on to the level just unlocked.
    EXPECT_EQ(core().g_n_TrainingLevel, 1);
    EXPECT_TRUE(queued("Post_Training"));
    EXPECT_EQ(sp().Get_Training_Pass(), "1_1_0_0_0_0_0_0_0_0_");
    EXPECT_TRUE(earned(13, 0));
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.2.0.0");
    EXPECT_TRUE(core().gobj_panel_chall_p2p_result->shown());
}

TEST_F(TrainingGame, EqualScoresDrawAndUnlockNothing) {
    startLevel(3);
    ASSERT_TRUE(untilStep(300, 40));
    core().g_n_Score_Cur = 20;
    core().g_n_AI_Score = 20;
    ASSERT_TRUE(untilStep(310, 5));
    EXPECT_EQ(result()->text, "Draw");
    EXPECT_EQ(result()->color, engine::Color::gray());
    EXPECT_EQ(pass(3), 0);
    EXPECT_FALSE(queued("Post_Training"));
}

TEST_F(TrainingGame, PassingTheLastLevelUnlocksNothingFurther) {
    startLevel(10);
    ASSERT_TRUE(untilStep(300, 70));
    // Two points above whatever the coach scored is a win without knowing his score.
    core().g_n_Score_Cur = core().g_n_AI_Score + 2;
    ASSERT_TRUE(untilStep(310, 5));
    EXPECT_EQ(result()->text, "Pass");
    // Index 9 is the last level, so the selection stays, yet the post still goes out.
    EXPECT_EQ(core().g_n_TrainingLevel, 9);
    EXPECT_TRUE(queued("Post_Training"));
}

TEST_F(TrainingGame, LeavingTheResultsEndsTheGameAtOnce) {
    startLevel(1);
    ASSERT_TRUE(untilStep(310, 30));
    frames(2);
    core().btn_return();
    frames(2);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.0.2");
    EXPECT_EQ(core().g_nCountDownStage, 320);
    seconds(0.5);
    EXPECT_EQ(hoop().score2, -1); // cleared ("$END?")
}

TEST_F(TrainingGame, UnlockTextFromTheServer) {
    sp().Set_Training_Data("1_1_1_");
    EXPECT_EQ(sp().Get_Training_Pass(), "1_1_1_0_0_0_0_0_0_0_");
    // Text without "_" has no pieces to apply, so the levels unlocked above stay unlocked.
    sp().Set_Training_Data("no pieces");
    EXPECT_EQ(sp().Get_Training_Pass(), "1_1_1_0_0_0_0_0_0_0_");
}
