// Training (game mode 5): a timed duel on the challenge screen against the
// "Coach", who throws at the level's interval, makes half its throws at
// random and never misses four in a row. Every basket of either side is
// worth 2; ending the level ahead of the coach passes it and unlocks the
// next one.
#include <algorithm>

#include "modes/training_mode.h"

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"

using namespace modes;
using play_step::ResultsWait;

namespace {
constexpr const char* kCoachPicture = "pic/top_userphoto_default";
// A zero-based index, so the last level is shown to the player as "10".
constexpr int kLastLevel = 9;
} // namespace

// Like the single-ball routine, this one does not check the time scale.
void vn_mode_singleplayer::Mode_Training_CountDown() {
    auto& c = *core_;
    // The empty check has to come before the clamp: with no levels the upper bound would be -1,
    // below the lower one, which std::clamp does not allow.
    if (c.g_n_GameMode != 5 || c.g_lis_DAT_Training.empty()) return;
    // Repeated on each call, so that the step routines can index the table without checks of their
    // own even if the level was set elsewhere or the table is short.
    c.g_n_TrainingLevel =
        std::clamp(c.g_n_TrainingLevel, 0, static_cast<int>(c.g_lis_DAT_Training.size()) - 1);
    runSteps(training_);
}

int TrainingMode::hoopTimeAtPlay() const { return currentLevel().nTimeCountDown; }

// Does no range check and relies on the clamp in Mode_Training_CountDown. The result follows
// g_n_TrainingLevel, so once verdict() has raised the level this returns the next level, not the
// one just played.
const clsDat_Training& TrainingMode::currentLevel() const {
    return sp_.core_->g_lis_DAT_Training[static_cast<size_t>(sp_.core_->g_n_TrainingLevel)];
}

void TrainingMode::prepare() {
    auto& c = *sp_.core_;
    sp_.pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    sp_.pgChall_tex_nameB->text = "Coach";
    sp_.showPlayerPicture(sp_.pgChall_img_picA);
    // Drops a texture left by an earlier opponent, so that the coach's sprite is the only picture
    // the widget holds.
    sp_.pgChall_img_picB->texture.reset();
    sp_.pgChall_img_picB->sprite = kCoachPicture;
    c.g_n_AI_Score = 0;
    sp_.pgChall_tex_levelTitle->text = "Level";
    show(sp_.pgChall_tex_levelTitle, true);
    show(sp_.pgChall_tex_levelNum, true);
    sp_.pgChall_tex_levelNum->text = std::to_string(c.g_n_TrainingLevel + 1);
    sp_.pgChall_tex_scoreA->text = "000";
    sp_.pgChall_tex_scoreB->text = "000";
    sp_.voice(14);
    sp_.showReadyScreen(TwoDigits(currentLevel().nTimeCountDown));
}

void TrainingMode::startPlay() {
    sp_.hoopTime(0);
    // This is the controller's start shared by the games; the lines after it add what only
    // training needs.
    sp_.startPlay();
    sp_.core_->g_nCoachMissCount = 0;
    show(sp_.pgChall_tex_levelTitle, true);
    show(sp_.pgChall_tex_levelNum, true);
}

// The texts and the hoop show the time before this frame's step is added, while the bar and the
// end check use the time after it.
void TrainingMode::play() {
    auto& c = *sp_.core_;
    const int length = currentLevel().nTimeCountDown;
    const float T = static_cast<float>(length);
    float& t = c.g_f_Time;
    sp_.setText(sp_.pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    sp_.setText(sp_.pgChall_tex_scoreB, ThreeDigits(c.g_n_AI_Score));
    sp_.setText(sp_.pgChall_tex_levelNum, std::to_string(c.g_n_TrainingLevel + 1));
    // The clock counts the second in progress as already gone, and the hoop does not: in a 60 s
    // level at t = 0 the clock gets 59 and the hoop 60. At t = 12.3 both get 47, as 60 - 1 - 12
    // and as 47.7 cut to a whole number.
    sp_.showPlayClock(length - 1 - WholeSeconds(t), t);
    sp_.hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += sp_.frameStep();
    // t is a reference to g_f_Time, so the step above has already moved the shared clock. After 15
    // s of 60 the bar is at 0.75; on the last frame t can pass T, which makes the value zero or
    // slightly negative.
    sp_.setProgress(1 - t / T);
    if (t >= T) sp_.timeUp();
}

void TrainingMode::shots() {
    auto& c = *sp_.core_;
    sp_.keepShootingVoice();
    if (sp_.ble_->g_b_Shot2_Hit) {
        sp_.sound(8);
        // Both flags are lowered together so that one ball is counted once. A first-sensor flag
        // without the second one scores nothing and is left up here.
        sp_.ble_->g_b_Shot1_Hit = sp_.ble_->g_b_Shot2_Hit = false;
        c.g_n_Score_Cur += 2;
        // The score already includes this basket, and the time passed is what remains: 45 s into a
        // 60 s level the announcer gets 15.
        sp_.PlayVoice_Score(c.g_n_Score_Cur, static_cast<float>(currentLevel().nTimeCountDown) - c.g_f_Time);
        sp_.afterBasket();
    }
    // The coach's timer runs on its own, apart from g_f_Time, and a throw needs it to go past the
    // level's interval, not just reach it.
    c.g_f_Time2ThrowCPU += sp_.frameStep();
    if (c.g_f_Time2ThrowCPU > currentLevel().fTimeCPU) coachThrow();
}

void TrainingMode::coachThrow() {
    auto& c = *sp_.core_;
    // Starts again from zero without carrying the excess: with a 3 s interval and a timer at 3.01,
    // the extra 0.01 s is dropped, so throws come slightly further apart than the interval.
    c.g_f_Time2ThrowCPU = 0;
    // The run of misses goes in beside the random draw because it is what can force a basket. It
    // must therefore be cleared on every hit and raised on every miss, as both branches do.
    if (CoachThrowScores(sp_.engine().random().Range(0, 2), c.g_nCoachMissCount)) {
        c.g_nCoachMissCount = 0;
        c.g_n_AI_Score += 2;
        sp_.pgChall_tex_scoreB->text = ThreeDigits(c.g_n_AI_Score);
        sp_.hoopScore1(c.g_n_AI_Score);
        sp_.engine().log().line("hit");
    } else {
        ++c.g_nCoachMissCount;
        sp_.engine().log().line("miss");
    }
}

// Step 290, without a wait: the coach's score goes to the results at once.
void TrainingMode::timeUpWait() {
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(sp_.core_->g_n_AI_Score);
    sp_.core_->g_nCountDownStage = play_step::kResults;
    sp_.core_->g_f_Time = 0;
    sp_.ble_->SBuff_Reset();
}

void TrainingMode::results() {
    auto& c = *sp_.core_;
    sp_.voice(8);
    // Medal and share widgets are hidden before verdict(), because a pass hands them to the
    // achievement queue; hiding them afterwards could undo what it shows.
    for (engine::Widget* w : std::initializer_list<engine::Widget*>{
             sp_.pgChallRes_tex_ach, sp_.pgChallRes_btn_Ach, sp_.pgChallRes_tex_medal,
             sp_.pgChallRes_img_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT,
             sp_.pgChallRes_btn_reChall})
        show(w, false);
    show(sp_.pgChallRes_tex_result, true);
    show(c.plbtn_btn_pause, false);
    show(c.plbtn_btn_return, true);
    // May raise g_n_TrainingLevel, so nothing after this call can take it for the level just
    // played.
    verdict();
    c.g_nCountDownStage = play_step::kResultsReturn;
    c.g_f_Time = 0;
    // The new code is what makes Menu_OnOff open the result panel, once the navigator has built
    // it.
    c.g_str_Menu_Cur = "3.0.2.0.0";
    sp_.pgChallRes_tex_scoreA->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.showPlayerPicture(sp_.pgChallRes_img_picA);
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(c.g_n_AI_Score);
    sp_.pgChallRes_img_picB->texture.reset();
    sp_.pgChallRes_img_picB->sprite = kCoachPicture;
    c.g_f_TimeEndCount = 0;
}

// "Pass" unlocks the next level (the last one unlocks nothing further) and
// posts the unlock text; "Draw" and "Fail" change nothing.
void TrainingMode::verdict() {
    auto& c = *sp_.core_;
    const int own = c.g_n_Score_Cur, coach = c.g_n_AI_Score;
    if (own == coach) {
        sp_.pgChallRes_tex_result->text = "Draw";
        sp_.pgChallRes_tex_result->color = engine::Color::gray();
        return;
    }
    if (own < coach) {
        sp_.pgChallRes_tex_result->text = "Fail";
        sp_.pgChallRes_tex_result->color = engine::Color::cyan();
        return;
    }
    sp_.pgChallRes_tex_result->text = "Pass";
    sp_.pgChallRes_tex_result->color = engine::Color::yellow();
    // Takes the index of the level just passed, so it has to run before the increment below:
    // passing index 3 asks for achievement 13, 3 and then unlocks index 4.
    sp_.ACH_Trigger(sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB,
                    sp_.pgChallRes_btn_TT, 13, c.g_n_TrainingLevel, 1);
    if (c.g_n_TrainingLevel < kLastLevel) {
        // The selection moves on together with the unlock. The button's interactable state is set
        // here directly because changing nPass does not by itself enable it, and a level without a
        // button is skipped.
        ++c.g_n_TrainingLevel;
        auto& next = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
        next.nPass = 1;
        if (next.btn_trigger) next.btn_trigger->interactable = true;
    }
    // Comes after nPass is set, so an unlock text built from the table for this post includes the
    // new level.
    c.SData_addChild(false, "Post_Training", 0, 0, 0, "", "", "");
}

void TrainingMode::resultsReturn() {
    auto& c = *sp_.core_;
    // Any outcome but a timeout leaves the screen alone. On a timeout the player goes back to the
    // level menu, "3.0.2", with the level panel already switched on.
    if (sp_.resultsWait(c.gobj_panel_chall_p2p_result->shown()) != ResultsWait::TimedOut) return;
    c.plbtn_btn_pause->SetActive(false);
    sp_.gobj_panel_training_level_->SetActive(true);
    sp_.leaveChallengeScreen("mode/top_singleplayer", "3.0.2");
}
