// The buttons that start the single-player games: arcade and its ladder
// game, single ball and its ladder game, the training menu and its levels.
// A press starts the game afresh (step 0) whatever step the last one was in.
#include <algorithm>

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "modes/vn_mode_singleplayer.h"

void vn_mode_singleplayer::StartArcade(bool ladder, bool timerTexts) {
    auto& c = *core_;
    resetGame(ladder ? "3.20.0" : "3.0.0");
    c.g_n_GameMode = ladder ? 101 : 1;
    c.g_n_ArcadeStage = 1;
    c.g_str_BestACProcess.clear();
    // A game that ended in the last quarter left the flag up; without this
    // the next game's first stage would never call its last quarter.
    c.g_b_Last15sec = false;
    resetHoopForStart(false);
    if (timerTexts) setTimer("60", "00");
}

void vn_mode_singleplayer::onClick_PlayArcade() { StartArcade(false, true); }
void vn_mode_singleplayer::onClick_PlayLadder_Arcade() { StartArcade(true, true); }

void vn_mode_singleplayer::onClick_PlaySingleBall() {
    resetGame("3.0.1");
    core_->g_n_GameMode = 0;
    core_->g_str_BestACProcess.clear();
    setTimer("03", "00");
    resetHoopForStart(false);
}

// The same start, in the ladder's screen and mode, with the game's total time reset.
void vn_mode_singleplayer::onClick_PlayLadder_SingleBall() {
    onClick_PlaySingleBall();
    core_->g_str_Menu_Cur = "3.20.1";
    core_->g_n_GameMode = 100;
    core_->g_f_Time_LDSB = 0;
}

void vn_mode_singleplayer::onClick_Training() {
    core_->g_str_Menu_Cur = "3.0.2";
    core_->g_b_FirstSlumDrunk = false;
    core_->g_n_GameMode = 5;
}

void vn_mode_singleplayer::onClick_TrainSelLevel(int nLv) { TrainingMode_Trigger(nLv - 1); }

void vn_mode_singleplayer::TrainingMode_Trigger(int nLv) {
    core_->g_n_TrainingLevel = std::clamp(nLv, 0, 9);
    setProgress(1);
    resetGame("3.0.2.0");
    resetHoopForStart(true);
    setTimer("60", "00");
}
