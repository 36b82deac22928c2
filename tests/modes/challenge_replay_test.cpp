// The replayed opponent on a whole app: a record loaded by BestACProcess_Set
// adds its points to the roster's second slot and hoop display 1 as the
// stage clock passes them; a restart replays the same recording again.
#include "app/challenges/challenge_games.h"
#include "multiplayer/net_core_work.h"
#include "tests/modes/modes_fixture.h"

namespace {

using ChallengeReplay = ModesTest;

TEST_F(ChallengeReplay, ARecordAddsItsPointsInItsStageAndARestartReplaysItAgain) {
    auto& ch = core().challenges();
    auto& roster = *app.eng().component<NetCoreWork>();
    app.logText();
    ch.BestACProcess_Set("1_10.5_2@bad@1_20_3@2_1_2@");
    EXPECT_EQ(core().g_lis_BestAcProcess.size(), 3u);
    std::string log = app.logText();
    size_t lines = 0;
    for (size_t at = log.find("child add best ac process"); at != std::string::npos;
         at = log.find("child add best ac process", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);

    roster.g_lis_RoomMemeber[1].nScore = 77;
    ch.PlayInit_Challenge_Offline();
    EXPECT_EQ(core().g_n_GameMode, 3);
    EXPECT_EQ(core().g_str_Menu_Cur, "3.2.1");
    EXPECT_EQ(roster.g_lis_RoomMemeber[1].nScore, 0);
    core().g_n_ArcadeStage = 1;
    struct Step {
        float time;
        int opponent;
    } steps[] = {{10.5f, 0}, {10.6f, 2}, {19.0f, 2}, {25.0f, 5}, {59.0f, 5}};
    for (const auto& s : steps) {
        core().g_f_Time = s.time;
        ble().g_b_Req_AddScore1 = false;
        ch.BestACProcess_Play();
        EXPECT_EQ(ch.opponentScore(), s.opponent) << "at " << s.time;
    }
    EXPECT_EQ(ble().scoreNum1, 5) << "the opponent's score on hoop display 1";
    core().g_n_ArcadeStage = 2;
    core().g_f_Time = 2;
    ch.BestACProcess_Play();
    EXPECT_EQ(ch.opponentScore(), 7);
    EXPECT_TRUE(ble().g_b_Req_AddScore1);

    ch.PlayInit_Ladder_Challenge_Offline();
    EXPECT_EQ(core().g_n_GameMode, 300);
    for (const auto& e : core().g_lis_BestAcProcess)
        EXPECT_FALSE(e.bDone) << "the same recording again";
    EXPECT_EQ(ch.opponentScore(), 0);

    ch.BestACProcess_Set("0_7.2_1@0_3_1@");
    ch.PlayInit_Ladder_SB_Chall_Offline();
    EXPECT_EQ(core().g_str_Menu_Cur, "3.20.2.1");
    core().g_n_ArcadeStage = 3; // no stage test for single ball
    core().g_f_Time_LDSB = 7.25f;
    ch.BestACProcess_Play_LDSB();
    EXPECT_EQ(ch.opponentScore(), 2);
    EXPECT_NE(app.logText().find("play ldsb record"), std::string::npos);
}

} // namespace
