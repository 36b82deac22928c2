// The arcade game (game mode 1) and the ladder arcade game (101): stages of
// g_fTime_Arcade seconds with cumulative targets; baskets in the last
// quarter of a stage count 3. Passing a target runs the whole sequence again
// for the next stage with the score kept; missing it ends the game.
#include "modes/arcade_mode.h"

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/shot_record.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"
#include "platform/text/invariant_number.h"

using namespace modes;

void vn_mode_singleplayer::Mode_Arcade_CountDown() {
    // The steps run only in these two modes and only while time moves, so a time scale of 0 holds
    // the game on its current step.
    if (core_->g_n_GameMode != 1 && core_->g_n_GameMode != 101) return;
    if (engine().time().timeScale == 0) return;
    runSteps(arcade_);
}

int ArcadeMode::hoopTimeAtPlay() const { return static_cast<int>(sp_.g_fTime_Arcade); }

void ArcadeMode::prepare() {
    auto& c = *sp_.core_;
    // A stage whose target is not above zero leaves hoop display 1 as it was.
    if (int target = ArcadeStageTarget(c.g_n_ArcadeStage); target > 0) sp_.hoopScore1(target);
    sp_.hoopScore2(c.g_n_Score_Cur);
    prepareGameScreen(c.g_n_Score_Highest_A, c.g_n_Score_Last_A);
}

void ArcadeMode::prepareGameScreen(int best, int last) {
    auto& c = *sp_.core_;
    const int stage = c.g_n_ArcadeStage;
    show(sp_.pgGame_tex_vibra, false);
    sp_.voice(9 + stage);
    sp_.pgGame_tex_stageTitle->text = "Stage";
    sp_.pgGame_tex_stageNum->text = std::to_string(stage);
    sp_.pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.pgGame_tex_best->text = ThreeDigits(best);
    sp_.pgGame_tex_last->text = ThreeDigits(last);
    sp_.showReadyScreen(TwoDigits(static_cast<int>(sp_.g_fTime_Arcade)));
}

void ArcadeMode::startPlay() {
    auto& c = *sp_.core_;
    // The common start comes first, then both achievement windows are emptied, so points from an
    // earlier stage or game cannot count towards this one.
    sp_.startPlay();
    c.g_f_ach_acarde_5s = 0;
    c.g_n_ach_acarde_5s_Score = 0;
    c.g_f_ach_acarde_10s = 0;
    c.g_n_ach_acarde_10s_Score = 0;
}

void ArcadeMode::play() {
    auto& c = *sp_.core_;
    sp_.setText(sp_.pgGame_tex_score, ThreeDigits(c.g_n_Score_Cur));
    if (runClock(sp_.g_fPlaySpeedScale)) stageEnd();
}

bool ArcadeMode::runClock(float speed) {
    auto& c = *sp_.core_;
    const float T = sp_.g_fTime_Arcade;
    float& t = c.g_f_Time;
    // The clock texts and the hoop's seconds are fed before t moves on, so they show the time at
    // the start of the frame. The bar, the last-quarter call and the end test below use the
    // advanced time.
    sp_.showPlayClock(static_cast<int>(T) - 1 - WholeSeconds(t), t);
    sp_.hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += sp_.frameStep() * speed;
    sp_.setProgress(1 - t / T);
    // The flag keeps the call to once a stage, and passStage clears it for the next one. With T at
    // 60, the call would come on the first frame with t above 45.
    if (!c.g_b_Last15sec && t > 0.75f * T) {
        c.g_b_Last15sec = true;
        sp_.voice(0);
    }
    return t >= T;
}

void ArcadeMode::stageEnd() {
    if (ArcadeStagePassed(sp_.core_->g_n_ArcadeStage, sp_.core_->g_n_Score_Cur))
        passStage(true);
    else
        sp_.timeUp();
}

void ArcadeMode::passStage(bool resetDisplays) {
    auto& c = *sp_.core_;
    // The score is left alone because targets are cumulative. The clock must go back to 0, or
    // runClock would report the new stage as finished on its first frame.
    ++c.g_n_ArcadeStage;
    c.g_b_Last15sec = false;
    c.g_f_Time = 0;
    c.g_nCountDownStage = play_step::kStageStartsOver;
    c.gobj_panel_single_readysucess->SetActive(true);
    sp_.setTimer(TwoDigits(static_cast<int>(sp_.g_fTime_Arcade)), "00");
    if (!resetDisplays) return;
    sp_.setProgress(1);
    sp_.hoopClear();
}

void ArcadeMode::shots() {
    auto& c = *sp_.core_;
    const float dt = sp_.frameStep();
    c.g_f_ach_acarde_5s += dt;
    c.g_f_ach_acarde_10s += dt;
    c.g_fTimeAvoid += dt;
    sp_.keepShootingVoice();
    if (auto points = scoreBasket(c.g_str_BestACProcess, c.g_nScoreMultiple, false)) {
        // The window gets the points as added to the score, multiple included, so a 3 under a
        // multiple of 2 counts as 6 here.
        if (AddToScoreWindow(c.g_f_ach_acarde_5s, c.g_n_ach_acarde_5s_Score, *points, 5.0f, 11))
            sp_.achieve(14, 0);
        if (AddToScoreWindow(c.g_f_ach_acarde_10s, c.g_n_ach_acarde_10s_Score, *points, 10.0f, 25))
            sp_.achieve(14, 1);
        sp_.afterBasket();
    }
    // Rim and board hits mean nothing in the arcade game.
    sp_.ble_->g_b_Shot1_Vib = false;
    sp_.ble_->g_b_Shot2_Vib = false;
}

std::optional<int> ArcadeMode::scoreBasket(std::string& record, int multiple, bool logEntry) {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    // Only the second hit flag makes a basket. A first flag on its own stays set, and both are
    // cleared once the basket is taken, so the next frame cannot count it again.
    if (!ble.g_b_Shot2_Hit) return std::nullopt;
    const float T = sp_.g_fTime_Arcade, t = c.g_f_Time;
    sp_.sound(8);
    c.g_fTimeAvoid = 0;
    ble.g_b_Shot1_Hit = ble.g_b_Shot2_Hit = false;
    const int p = ArcadeShotPoints(t, T);
    const int points = p * multiple;
    c.g_n_Score_Cur += points;
    const size_t entryAt = record.size();
    // The record keeps the plain value p, not the multiplied points: a 3 with multiple 2 adds 6 to
    // the score but is written as 3.
    AppendShotEntry(record, c.g_n_ArcadeStage, t, p);
    if (logEntry) sp_.engine().log().line(record.substr(entryAt));
    sp_.PlayVoice_Score(c.g_n_Score_Cur, T - t);
    return points;
}

void ArcadeMode::results() {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur;
    sp_.voice(8);
    sp_.showResults(score);
    // The ladder game leaves here, so it touches neither the arcade best and last scores nor the
    // play count and total behind the achievements.
    if (c.g_n_GameMode == 101) {
        sp_.ladderResults("3.20.0.0", "Post_LDAC_AC");
        return;
    }
    c.g_str_Menu_Cur = "3.0.0.0";
    if (score > c.g_n_Score_Highest_A) {
        c.g_n_Score_Highest_A = score;
        c.SData_addChild(false, "Post_BestAC", 0, 0, 0, "", "", "");
        sp_.voice(9);
    }
    if (c.g_n_ArcadeStage > 3) sp_.achieve(1, 2);
    // Scores above 224, 299, 349, 399 and 499.
    sp_.achieveMilestones(score, {{225, 0}, {300, 1}, {350, 2}, {400, 3}, {500, 4}}, 2);
    ++c.g_ACH_Arcade_nPlayCount;
    sp_.achieveMilestones(c.g_ACH_Arcade_nPlayCount, {{100, 0}, {500, 1}, {1000, 2}}, 3);
    c.g_ACH_nTotalScore += score;
    sp_.achieveMilestones(c.g_ACH_nTotalScore, {{10000, 0}, {100000, 1}, {1000000, 2}}, 11);
    // The last score is shown before this game's score replaces it, so the player sees the
    // previous game beside the new one. Saving comes after both are up to date.
    sp_.pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last_A);
    sp_.pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest_A);
    c.g_n_Score_Last_A = score;
    c.Game_Save();
}

void ArcadeMode::resultsReturn() {
    const bool ladder = sp_.core_->g_n_GameMode == 101;
    sp_.resultsReturnTimer(ladder ? "3.20.0.1" : "3.0.0.1", ladder ? "3.20" : "3.0", false);
}
