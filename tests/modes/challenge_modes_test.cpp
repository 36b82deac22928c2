// The challenge games on a whole app with the simulated hoop: the replayed
// opponent's points during play, the basket guards, the posts and messages
// at the end, the level ladder result, and where the results return.
#include "app/challenges/challenge_games.h"
#include "multiplayer/net_core_work.h"
#include "tests/modes/modes_fixture.h"

namespace {

struct ChallengeGame : ModesTest {
    // Sets up a game in which alice answers robertson's challenge. The names, ids and info are set
    // before play starts because the results and messages checked later are built from them. The
    // record is loaded before PlayInit_Challenge_Offline, and the one frame afterwards lets the
    // new menu code take effect.
    void startAnswer(const std::string& record) {
        core().g_str_Username = "alice";
        core().g_str_GID = "a11ce0";
        core().g_str_OfflineChallenge_B_Name = "robertson";
        core().g_str_OfflineChallenge_B_GID = "b0b000";
        core().g_str_OfflineChallenge_B_Info = "17";
        core().challenges().BestACProcess_Set(record);
        core().challenges().PlayInit_Challenge_Offline();
        frames(1);
    }
    int opponent() { return core().challenges().opponentScore(); }
    // The queued slot of a request, or null.
    const clsDat_SData* slot(const std::string& name) {
        // Only a slot with bReq set counts as queued. The pointer leads into g_lis_SData itself,
        // so look it up again after running more frames instead of keeping it.
        for (auto& s : core().g_lis_SData)
            if (s.bReq && s.sType == name) return &s;
        return nullptr;
    }
};

TEST_F(ChallengeGame, AnsweringAChallengeReplaysTheOpponentAndPostsTheAnswer) {
    // Each entry is stage_seconds_points: 2 points at 2 s and 3 at 45 s of stage 1, then 2 in
    // stage 2, which this game must not reach.
    startAnswer("1_2_2@1_45_3@2_1_2@");
    ASSERT_TRUE(untilStep(99, 15));
    // The panel cuts the nine-letter name to six letters and a tilde, while the messages checked
    // below carry it whole.
    EXPECT_EQ(sp().pgChall_tex_nameB->text, "robert~");
    // Frames 1 to 10 of play ignore a basket; frame 11 counts it.
    for (int f = 1; f <= 10; ++f) {
        flagShot();
        frames(1);
        EXPECT_EQ(core().g_n_Score_Cur, 0) << "frame " << f;
    }
    // Moves the guard's timer past half a second so that this basket counts. The one raised a
    // frame later falls inside the guard and leaves the score at 2.
    core().g_fTimeAvoid = 1;
    flagShot();
    frames(1);
    EXPECT_EQ(core().g_n_Score_Cur, 2);
    flagShot();
    frames(1);
    EXPECT_EQ(core().g_n_Score_Cur, 2) << "within half a second of the last basket";
    // About 2.4 s of play have passed by the end of this wait: beyond the entry at 2 s and well
    // before the one at 45 s.
    seconds(2);
    EXPECT_EQ(opponent(), 2) << "the entry at 2 s";
    EXPECT_EQ(ble().scoreNum1, 2);
    EXPECT_EQ(sp().pgChall_tex_scoreB->text, "002");
    // With 2 points against a stage target of 50 the game ends instead of going on to stage 2, so
    // the opponent stops at 2 + 3 = 5.
    ASSERT_TRUE(untilStep(300, 70)) << "stage 1 missed: time is up";
    EXPECT_EQ(opponent(), 5) << "never the stage-2 entry";
    const auto* end = slot("Post_Offline_End");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->nV0, 2);
    EXPECT_EQ(end->sTex0, "17");
    ASSERT_TRUE(untilStep(310, 5));
    EXPECT_EQ(core().g_str_Menu_Cur, "3.2.1.0");
    const auto* msg = slot("Post_Msg2Other");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->sTex0, "b0b000");
    // Both texts put the challenger's score first, 5 : 2. The first is worded for robertson, who
    // receives it, and the second for alice.
    EXPECT_EQ(msg->sTex1, "Your challenge (robertson) to alice is win (5 : 2).");
    EXPECT_EQ(msg->sTex3, "(robertson challenge)  You are lose. (5 : 2).");
    // rfind with position 0 can match only at the start, so this tests that the player's own
    // record begins with a stage 1 entry.
    EXPECT_EQ(core().g_str_LadderChallengeProcess.rfind("1_", 0), 0u);
    core().g_n_ChallengeMode = 2;
    // 31 s outlasts the wait on the results screen, after which the step moves from 310 to 320 and
    // the menu code goes back up.
    seconds(31);
    EXPECT_EQ(core().g_nCountDownStage, 320);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.2");
    EXPECT_TRUE(queued("Get_Challenge_Info"));
}

TEST_F(ChallengeGame, ALevelLadderChallengeFailsAndPostsNothingAWinPostsAndReturnsToTheStandings) {
    for (bool win : {false, true}) {
        // In the losing pass the opponent gets 2 points at 1 s, equal to the player's single
        // basket, so a 2 : 2 draw counts as a fail.
        core().challenges().BestACProcess_Set(win ? "" : "1_1_2@");
        core().challenges().PlayInit_Ladder_Challenge_Offline();
        frames(1);
        ASSERT_TRUE(untilStep(99, 15));
        // Twelve frames get past the opening ten in which baskets are ignored.
        frames(12);
        core().g_fTimeAvoid = 1;
        flagShot();
        ASSERT_TRUE(untilStep(310, 70));
        EXPECT_EQ(core().g_n_Score_Cur, 2);
        EXPECT_EQ(sp().pgChallRes_tex_result->text, win ? "Win" : "Fail");
        EXPECT_EQ(slot("Post_LDAC_AC_ChallengeTo") != nullptr, win);
        seconds(31);
        EXPECT_EQ(core().g_str_Menu_Cur, "3.20.2") << "a ladder challenger comes back to the standings";
        // Empties the slots but keeps their number, so that a request left by this pass can't be
        // found in the next.
        core().g_lis_SData.assign(core().g_lis_SData.size(), clsDat_SData{});
    }
}

TEST_F(ChallengeGame, TheChallengeToGameRecordsItsBasketsAndQueuesTheChallenge) {
    core().g_str_Username = "bob";
    core().g_str_OfflineChallenge_B_Name = "alice";
    core().g_str_OfflineChallenge_B_GID = "a11ce0";
    core().challenges().PlayInit_Offline_Challenge_To();
    frames(1);
    ASSERT_TRUE(untilStep(99, 15));
    // Only the half-second guard needs opening here: unlike in the answering game, a basket
    // straight after step 99 counts.
    core().g_fTimeAvoid = 1;
    flagShot();
    frames(1);
    EXPECT_EQ(core().g_n_Score_Cur, 2);
    ASSERT_TRUE(untilStep(310, 70));
    EXPECT_EQ(core().g_str_Menu_Cur, "3.2.0.0");
    EXPECT_NE(slot("Post_Offline_Start"), nullptr);
    const auto* msg = slot("Post_Msg2Other");
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->sTex1, "bob is challenging you (alice).");
    EXPECT_EQ(msg->sTex3, "You are challenging (alice).");
    EXPECT_EQ(core().g_str_BestACProcess.substr(0, 2), "1_");
    EXPECT_EQ(core().g_n_Score_Challenge_Last, 2);
    EXPECT_EQ(core().g_ACH_Challenge_nPlayCount, 1);
}

TEST_F(ChallengeGame, ASingleBallChallengeReplaysByTotalTime) {
    // Single ball entries carry stage 0 and are timed over the whole game. At 2 s only the one at
    // 1.5 s is due.
    core().challenges().BestACProcess_Set("0_1.5_1@0_40_1@");
    core().challenges().PlayInit_Ladder_SB_Chall_Offline();
    frames(1);
    ASSERT_TRUE(untilStep(99, 15));
    seconds(2);
    EXPECT_EQ(opponent(), 1);
    // Without a basket the game is over within 10 s, long before the entry at 40 s, so the player
    // loses 0 : 1.
    ASSERT_TRUE(untilStep(310, 10));
    EXPECT_EQ(sp().pgChallRes_tex_result->text, "Fail");
    EXPECT_EQ(core().g_str_Menu_Cur, "3.20.2.1.0");
}

} // namespace
