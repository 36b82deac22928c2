// The arcade game (game mode 1) and the ladder arcade game (101): stages of
// g_fTime_Arcade seconds with cumulative targets; baskets in the last
// quarter of a stage count 3. Passing a target runs the whole sequence again
// for the next stage with the score kept; missing it ends the game.
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"
#include "platform/text/invariant_number.h"

using namespace modes;

void vn_mode_singleplayer::Mode_Arcade_CountDown() {
    if (core_->g_n_GameMode != 1 && core_->g_n_GameMode != 101) return;
    if (engine().time().timeScale == 0) return;
    runSteps({.prepare = &vn_mode_singleplayer::arcadePrepare,
              .secondReady = true,
              .hoopTimeAtPlay = static_cast<int>(g_fTime_Arcade),
              .startPlay = &vn_mode_singleplayer::arcadeStartPlay,
              .play = &vn_mode_singleplayer::arcadePlay,
              .shots = &vn_mode_singleplayer::arcadeScoring,
              .timeUpWait = &vn_mode_singleplayer::timeUpWait,
              .results = &vn_mode_singleplayer::arcadeResults,
              .resultsReturn = &vn_mode_singleplayer::arcadeReturn});
}

void vn_mode_singleplayer::arcadePrepare() {
    auto& c = *core_;
    const int stage = c.g_n_ArcadeStage;
    show(pgGame_tex_vibra, false);
    if (int target = ArcadeStageTarget(stage); target > 0) hoopScore1(target);
    hoopScore2(c.g_n_Score_Cur);
    voice(9 + stage);
    pgGame_tex_stageTitle->text = "Stage";
    pgGame_tex_stageNum->text = std::to_string(stage);
    pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Highest_A);
    pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Last_A);
    showReadyScreen(TwoDigits(static_cast<int>(g_fTime_Arcade)));
}

void vn_mode_singleplayer::arcadeStartPlay() {
    auto& c = *core_;
    startPlay();
    c.g_f_ach_acarde_5s = 0;
    c.g_n_ach_acarde_5s_Score = 0;
    c.g_f_ach_acarde_10s = 0;
    c.g_n_ach_acarde_10s_Score = 0;
}

void vn_mode_singleplayer::arcadePlay() {
    auto& c = *core_;
    const float T = g_fTime_Arcade;
    float& t = c.g_f_Time;
    setText(pgGame_tex_score, ThreeDigits(c.g_n_Score_Cur));
    showPlayClock(static_cast<int>(T) - 1 - WholeSeconds(t), t);
    hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += frameStep() * g_fPlaySpeedScale;
    setProgress(1 - t / T);
    if (!c.g_b_Last15sec && t > 0.75f * T) {
        c.g_b_Last15sec = true;
        voice(0);
    }
    if (t >= T) arcadeStageEnd();
}

void vn_mode_singleplayer::arcadeStageEnd() {
    auto& c = *core_;
    if (!ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur)) {
        timeUp();
        return;
    }
    ++c.g_n_ArcadeStage;
    c.g_b_Last15sec = false;
    c.g_f_Time = 0;
    c.g_nCountDownStage = 280;
    c.gobj_panel_single_readysucess->SetActive(true);
    setTimer(TwoDigits(static_cast<int>(g_fTime_Arcade)), "00");
    setProgress(1);
    hoopClear();
}

void vn_mode_singleplayer::arcadeScoring() {
    auto& c = *core_;
    const float dt = frameStep();
    const float T = g_fTime_Arcade;
    const float t = c.g_f_Time;
    c.g_f_ach_acarde_5s += dt;
    c.g_f_ach_acarde_10s += dt;
    c.g_fTimeAvoid += dt;
    keepShootingVoice();
    if (ble_->g_b_Shot2_Hit) {
        sound(8);
        c.g_fTimeAvoid = 0;
        ble_->g_b_Shot1_Hit = false;
        ble_->g_b_Shot2_Hit = false;
        const int p = ArcadeShotPoints(t, T);
        const int points = p * c.g_nScoreMultiple;
        c.g_n_Score_Cur += points;
        c.g_str_BestACProcess += std::to_string(c.g_n_ArcadeStage) + "_" + platform::text::formatFloat7(t) +
                                 "_" + std::to_string(p) + "@";
        PlayVoice_Score(c.g_n_Score_Cur, T - t);
        if (AddToScoreWindow(c.g_f_ach_acarde_5s, c.g_n_ach_acarde_5s_Score, points, 5.0f, 11))
            achieve(14, 0);
        if (AddToScoreWindow(c.g_f_ach_acarde_10s, c.g_n_ach_acarde_10s_Score, points, 10.0f, 25))
            achieve(14, 1);
        afterBasket();
    }
    // Rim and board hits mean nothing in the arcade game.
    ble_->g_b_Shot1_Vib = false;
    ble_->g_b_Shot2_Vib = false;
}

void vn_mode_singleplayer::arcadeResults() {
    auto& c = *core_;
    const int score = c.g_n_Score_Cur;
    voice(8);
    showResults(score);
    if (c.g_n_GameMode == 101) {
        ladderResults("3.20.0.0", "Post_LDAC_AC");
        return;
    }
    c.g_str_Menu_Cur = "3.0.0.0";
    if (score > c.g_n_Score_Highest_A) {
        c.g_n_Score_Highest_A = score;
        c.SData_addChild(false, "Post_BestAC", 0, 0, 0, "", "", "");
        voice(9);
    }
    if (c.g_n_ArcadeStage > 3) achieve(1, 2);
    // Scores above 224, 299, 349, 399 and 499.
    achieveMilestones(score, {{225, 0}, {300, 1}, {350, 2}, {400, 3}, {500, 4}}, 2);
    ++c.g_ACH_Arcade_nPlayCount;
    achieveMilestones(c.g_ACH_Arcade_nPlayCount, {{100, 0}, {500, 1}, {1000, 2}}, 3);
    c.g_ACH_nTotalScore += score;
    achieveMilestones(c.g_ACH_nTotalScore, {{10000, 0}, {100000, 1}, {1000000, 2}}, 11);
    pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last_A);
    pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest_A);
    c.g_n_Score_Last_A = score;
    c.Game_Save();
}

void vn_mode_singleplayer::arcadeReturn() {
    const bool ladder = core_->g_n_GameMode == 101;
    resultsReturnTimer(ladder ? "3.20.0.1" : "3.0.0.1", ladder ? "3.20" : "3.0", false);
}
