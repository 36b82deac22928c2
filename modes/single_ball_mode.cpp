// The single-ball game (game mode 0) and the ladder single-ball game (100):
// one point a basket and a three-second shot clock that every basket
// restarts. A rim or board hit keeps the ball live: the clock gains a second
// and the player has exactly one second to put the rebound in.
#include "modes/single_ball_mode.h"

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"
#include "platform/text/invariant_number.h"

using namespace modes;

namespace {
constexpr float kShotClock = 3.0f;
constexpr float kReboundWindow = 1.0f;
} // namespace

// Unlike the arcade routine this one also runs while the time scale is 0;
// its timers then stand still because the frame step is 0.
void vn_mode_singleplayer::Mode_SingleBall_CountDown() {
    if (core_->g_n_GameMode != 0 && core_->g_n_GameMode != 100) return;
    runSteps(singleBall_);
}

int SingleBallMode::hoopTimeAtPlay() const { return static_cast<int>(kShotClock); }

void SingleBallMode::prepare() {
    auto& c = *sp_.core_;
    show(sp_.pgGame_tex_vibra, false);
    sp_.pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    sp_.pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    sp_.voice(14);
    for (engine::Button* b : {c.plbtn_btn_setting, c.plbtn_btn_pause}) {
        b->SetActive(true);
        b->interactable = true;
    }
    show(sp_.pgGame_img_stage, false);
    show(sp_.pgGame_tex_stageNum, false);
    show(sp_.pgGame_tex_stageTitle, false);
    show(sp_.pgGame_img_userpic, true);
    sp_.showPlayerPicture(sp_.pgGame_img_userpic);
    c.g_f_Time_LDSB = 0;
    sp_.showReadyScreen("03");
}

void SingleBallMode::startPlay() {
    startShots();
    show(sp_.pgRes_img_reward, false);
    show(sp_.pgRes_btn_FB, false);
    show(sp_.pgRes_btn_TT, false);
}

void SingleBallMode::startShots() {
    auto& c = *sp_.core_;
    sp_.startPlay();
    sp_.ble_->g_b_Shot1_Vib = sp_.ble_->g_b_Shot2_Vib = false;
    c.g_n_ach_single_10shot = 0;
    c.g_b_singleball_vibra = false;
}

void SingleBallMode::play() {
    sp_.setText(sp_.pgGame_tex_score, ThreeDigits(sp_.core_->g_n_Score_Cur));
    runClock();
}

void SingleBallMode::runClock() {
    auto& c = *sp_.core_;
    float& t = c.g_f_Time;
    c.g_f_Time_LDSB += sp_.frameStep();
    sp_.showPlayClock(2 - WholeSeconds(t), t);
    // The hoop shows 3 right after a basket, 2 in the first second, 1 after.
    sp_.hoopSecondsWhenChanged(static_cast<int>(2 - t) + 1);
    t += sp_.frameStep() * sp_.g_fPlaySpeedScale;
    sp_.setProgress(1 - t / kShotClock);
    if (t < kShotClock) return;
    sp_.timeUp();
    sp_.hoopTime(0);
}

void SingleBallMode::shots() { takeShots(sp_.core_->g_str_BestACProcess, false); }

void SingleBallMode::takeShots(std::string& record, bool againstReplay) {
    if (sp_.ble_->g_b_Shot2_Hit) basket(record, againstReplay);
    // A rim or board hit: the ball is live, one more second on the clock.
    auto& c = *sp_.core_;
    if (!c.g_b_singleball_vibra && (sp_.ble_->g_b_Shot1_Vib || sp_.ble_->g_b_Shot2_Vib)) {
        c.g_b_singleball_vibra = true;
        c.g_f_Time -= 1.0f;
    }
    if (c.g_b_singleball_vibra) rebound(!againstReplay);
}

void SingleBallMode::basket(std::string& record, bool againstReplay) {
    auto& c = *sp_.core_;
    if (c.g_b_singleball_vibra && !againstReplay) sp_.engine().log().line("vibra shot 2 hit");
    if (CountCleanBasket(c.g_b_singleball_vibra, c.g_n_ach_single_10shot)) sp_.achieve(14, 2);
    c.g_b_singleball_vibra = false;
    c.g_f_TimeVibra = 0;
    sp_.sound(8);
    sp_.ble_->g_b_Shot1_Vib = sp_.ble_->g_b_Shot2_Vib = false;
    show(sp_.pgGame_tex_vibra, false);
    c.g_fTimeAvoid = 0;
    sp_.ble_->g_b_Shot1_Hit = sp_.ble_->g_b_Shot2_Hit = false;
    c.g_nBattleTimeLastSec = -1;
    ++c.g_n_Score_Cur;
    std::string entry;
    modes::AppendShotEntry(entry, 0, c.g_f_Time_LDSB, 1);
    record += entry;
    sp_.engine().log().line(entry);
    sp_.hoopScore2(c.g_n_Score_Cur);
    sp_.PlayVoice_Score(c.g_n_Score_Cur, againstReplay ? kShotClock : kShotClock - c.g_f_Time);
    c.g_f_Time = 0;
    sp_.firstBasketVoice();
    if (c.g_n_Score_Cur >= 6 && c.g_n_Score_Cur % 10 == 0) {
        sp_.voice(c.g_n_Voice_SingleBallFlag == 0 ? 29 : 30);
        c.g_n_Voice_SingleBallFlag = c.g_n_Voice_SingleBallFlag == 0 ? 1 : 0;
    }
}

// The rebound window: the indicator counts the second up; without a basket
// the clock runs out on the next frame.
void SingleBallMode::rebound(bool showIndicator) {
    auto& c = *sp_.core_;
    c.g_f_TimeVibra += sp_.frameStep();
    if (showIndicator) {
        show(sp_.pgGame_tex_vibra, true);
        sp_.setText(sp_.pgGame_tex_vibra, RimTimeText(c.g_f_TimeVibra));
    }
    if (c.g_f_TimeVibra < kReboundWindow) return;
    sp_.ble_->g_b_Shot1_Vib = sp_.ble_->g_b_Shot2_Vib = false;
    if (showIndicator) show(sp_.pgGame_tex_vibra, false);
    c.g_f_TimeVibra = 0;
    c.g_f_Time = kShotClock;
}

void SingleBallMode::results() {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur;
    sp_.showResults(score);
    if (c.g_n_GameMode == 100) {
        sp_.ladderResults("3.20.1.0", "Post_LDSB_AC");
        return;
    }
    c.g_str_Menu_Cur = "3.0.1.0";
    if (score > c.g_n_Score_Highest) {
        c.g_n_Score_Highest = score;
        sp_.voice(9);
    }
    show(sp_.pgRes_img_reward, false);
    show(sp_.pgRes_btn_FB, false);
    show(sp_.pgRes_btn_TT, false);
    if (score >= 5) sp_.achieve(1, 3);
    sp_.achieveMilestones(score, {{10, 0}, {30, 1}, {50, 2}, {100, 3}}, 4);
    ++c.g_ACH_SingleBall_nPlayCount;
    sp_.achieveMilestones(c.g_ACH_SingleBall_nPlayCount, {{100, 0}, {500, 1}, {1000, 2}}, 5);
    sp_.pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    sp_.pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    c.Game_Save();
    c.g_n_Score_Last = score;
    // The single-ball ranking is made of these posts: the last and best score.
    c.SData_addChild(false, "Post_Score", score, c.g_n_Score_Highest, 0, "SB", "", "");
}

void SingleBallMode::resultsReturn() {
    const bool ladder = sp_.core_->g_n_GameMode == 100;
    sp_.resultsReturnTimer(ladder ? "3.20.1.1" : "3.0.1.1", ladder ? "3.20" : "3.0", true);
}
