/*
 * Starts the challenge modes and plays a recorded game back as the opponent's score.
 * BestACProcess_Set parses the record into vn_core's list, a start function resets scores and
 * clocks, and the two replay operations pass the list and a clock to the replay functions and hand
 * the returned points to addOpponentPoints. That keeps the total in roster entry 1 and copies it
 * to the BLE object. The roster, the BLE object and the sound component are each tested for null
 * before use.
 */
#include "app/challenges/challenge_games.h"

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/shot_record.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/net_core_work.h"

void ChallengeGames::RegisterOperations(engine::Commands& ops) {
    ops.addOperation("vn_core.PlayInit_Offline_Challenge_To", [this] { PlayInit_Offline_Challenge_To(); });
    ops.addOperation("vn_core.PlayInit_Challenge_Offline", [this] { PlayInit_Challenge_Offline(); });
    ops.addOperation("vn_core.PlayInit_Ladder_Challenge_Offline",
                     [this] { PlayInit_Ladder_Challenge_Offline(); });
    ops.addOperation("vn_core.PlayInit_Ladder_SB_Chall_Offline",
                     [this] { PlayInit_Ladder_SB_Chall_Offline(); });
    ops.addOperation("vn_core.BestACProcess_Play", [this] { BestACProcess_Play(); });
    ops.addOperation("vn_core.BestACProcess_Play_LDSB", [this] { BestACProcess_Play_LDSB(); });
}

NetCoreWork* ChallengeGames::roster() const { return core_.engine().component<NetCoreWork>(); }

int ChallengeGames::opponentScore() const {
    auto* r = roster();
    return r ? r->g_lis_RoomMemeber[1].nScore : 0;
}

void ChallengeGames::BestACProcess_Set(const std::string& sSource) {
    int n = modes::ParseShotRecord(sSource, core_.g_lis_BestAcProcess);
    for (int i = 0; i < n; ++i)
        core_.log("child add best ac process");
}

void ChallengeGames::addOpponentPoints(int points) {
    auto* r = roster();
    // Without a roster the points are dropped and the BLE object is not touched. Otherwise it is
    // given the new total, not the gain: 12 plus 3 sends 15.
    if (!r) return;
    int& score = r->g_lis_RoomMemeber[1].nScore;
    score += points;
    if (auto* ble = core_.ble()) {
        ble->scoreNum1 = score;
        ble->g_b_Req_AddScore1 = true;
    }
}

void ChallengeGames::BestACProcess_Play() {
    auto step = modes::ReplayArcade(core_.g_lis_BestAcProcess, core_.g_n_ArcadeStage, core_.g_f_Time);
    if (step.entries > 0) addOpponentPoints(step.points);
}

void ChallengeGames::BestACProcess_Play_LDSB() {
    auto step = modes::ReplaySingleBall(core_.g_lis_BestAcProcess, core_.g_f_Time_LDSB);
    if (step.entries == 0) return;
    for (int i = 0; i < step.entries; ++i)
        core_.log("play ldsb record");
    addOpponentPoints(step.points);
}

// Shared start of the three modes below, which differ only in screen code and mode number.
void ChallengeGames::commonStart(const char* menu, int gameMode) {
    auto& c = core_;
    c.g_str_Menu_Cur = menu;
    if (auto* r = roster()) r->g_lis_RoomMemeber[0].nScore = r->g_lis_RoomMemeber[1].nScore = 0;
    // The record itself is kept; only the marks are cleared, so no entry starts the new game
    // marked as done.
    for (auto& e : c.g_lis_BestAcProcess)
        e.bDone = false;
    c.g_f_Time = 0;
    // BestACProcess_Play_LDSB replays by this clock; modes 3 and 300 leave it as it was.
    if (gameMode == 500) c.g_f_Time_LDSB = 0;
    c.g_b_FirstSlumDrunk = false;
    c.g_f_3sec_Countdown = 0;
    c.g_nCountDownStage = 0;
    c.g_b_Last15sec = false;
    auto* sfx = c.engine().component<vn_sfx_music>();
    if (auto* ble = c.ble()) {
        ble->g_n_Req_ShowTime = 5;
        ble->scoreNum1 = 0;
        ble->scoreNum2 = 0;
        ble->g_b_Req_AddScore1 = true;
        ble->g_b_Req_AddScore2 = true;
    }
    if (sfx) sfx->StopMusicAll();
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    if (sfx) sfx->PlaySnd(0);
    c.g_n_GameMode = gameMode;
    c.g_n_ArcadeStage = 1;
    c.g_str_LadderChallengeProcess.clear();
}

void ChallengeGames::PlayInit_Challenge_Offline(const Picture&) { commonStart("3.2.1", 3); }
void ChallengeGames::PlayInit_Ladder_Challenge_Offline(const Picture&) { commonStart("3.20.2.0", 300); }
void ChallengeGames::PlayInit_Ladder_SB_Chall_Offline(const Picture&) { commonStart("3.20.2.1", 500); }

// Unlike commonStart, this start leaves the roster scores and the bDone marks alone, and it clears
// g_str_BestACProcess instead of g_str_LadderChallengeProcess.
void ChallengeGames::PlayInit_Offline_Challenge_To() {
    auto& c = core_;
    c.g_str_Menu_Cur = "3.2.0";
    c.g_b_FirstSlumDrunk = false;
    c.g_f_3sec_Countdown = 0;
    c.g_nCountDownStage = 0;
    c.g_f_Time = 0;
    c.g_b_Last15sec = false;
    auto* sfx = c.engine().component<vn_sfx_music>();
    if (auto* ble = c.ble()) {
        ble->g_n_Req_ShowTime = 5;
        ble->g_b_Req_AddScore1 = false;
        ble->g_b_Req_AddScore2 = false;
        ble->scoreNum1 = 0;
        ble->scoreNum2 = 0;
        // The block ends with only the second score requested; commonStart requests both.
        ble->g_b_Req_AddScore2 = true;
    }
    if (sfx) sfx->StopMusicAll();
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    c.g_str_BestACProcess.clear();
    if (sfx) sfx->PlaySnd(0);
    c.g_n_GameMode = 30;
    c.g_n_ArcadeStage = 1;
}
