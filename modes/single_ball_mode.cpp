// The single-ball game (game mode 0) and the ladder single-ball game (100):
// one point a basket and a three-second shot clock that every basket
// restarts. A rim or board hit keeps the ball live: the clock gains a second
// and the player has exactly one second to put the rebound in.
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
    runSteps({.prepare = &vn_mode_singleplayer::singleBallPrepare,
              .secondReady = false,
              .hoopTimeAtPlay = static_cast<int>(kShotClock),
              .startPlay = &vn_mode_singleplayer::singleBallStartPlay,
              .play = &vn_mode_singleplayer::singleBallPlay,
              .shots = &vn_mode_singleplayer::singleBallShots,
              .timeUpWait = &vn_mode_singleplayer::timeUpWait,
              .results = &vn_mode_singleplayer::singleBallResults,
              .resultsReturn = &vn_mode_singleplayer::singleBallReturn});
}

void vn_mode_singleplayer::singleBallPrepare() {
    auto& c = *core_;
    show(pgGame_tex_vibra, false);
    pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    voice(14);
    for (engine::Button* b : {c.plbtn_btn_setting, c.plbtn_btn_pause}) {
        b->SetActive(true);
        b->interactable = true;
    }
    show(pgGame_img_stage, false);
    show(pgGame_tex_stageNum, false);
    show(pgGame_tex_stageTitle, false);
    show(pgGame_img_userpic, true);
    showPlayerPicture(pgGame_img_userpic);
    c.g_f_Time_LDSB = 0;
    showReadyScreen("03");
}

void vn_mode_singleplayer::singleBallStartPlay() {
    auto& c = *core_;
    startPlay();
    ble_->g_b_Shot1_Vib = ble_->g_b_Shot2_Vib = false;
    c.g_n_ach_single_10shot = 0;
    c.g_b_singleball_vibra = false;
    show(pgRes_img_reward, false);
    show(pgRes_btn_FB, false);
    show(pgRes_btn_TT, false);
}

void vn_mode_singleplayer::singleBallPlay() {
    auto& c = *core_;
    float& t = c.g_f_Time;
    setText(pgGame_tex_score, ThreeDigits(c.g_n_Score_Cur));
    c.g_f_Time_LDSB += frameStep();
    showPlayClock(2 - WholeSeconds(t), t);
    // The hoop shows 3 right after a basket, 2 in the first second, 1 after.
    hoopSecondsWhenChanged(static_cast<int>(2 - t) + 1);
    t += frameStep() * g_fPlaySpeedScale;
    setProgress(1 - t / kShotClock);
    if (t < kShotClock) return;
    timeUp();
    hoopTime(0);
}

void vn_mode_singleplayer::singleBallShots() {
    if (ble_->g_b_Shot2_Hit) singleBallBasket();
    // A rim or board hit: the ball is live, one more second on the clock.
    auto& c = *core_;
    if (!c.g_b_singleball_vibra && (ble_->g_b_Shot1_Vib || ble_->g_b_Shot2_Vib)) {
        c.g_b_singleball_vibra = true;
        c.g_f_Time -= 1.0f;
    }
    if (c.g_b_singleball_vibra) singleBallRebound();
}

void vn_mode_singleplayer::singleBallBasket() {
    auto& c = *core_;
    if (c.g_b_singleball_vibra) engine().log().line("vibra shot 2 hit");
    if (CountCleanBasket(c.g_b_singleball_vibra, c.g_n_ach_single_10shot)) achieve(14, 2);
    c.g_b_singleball_vibra = false;
    c.g_f_TimeVibra = 0;
    sound(8);
    ble_->g_b_Shot1_Vib = ble_->g_b_Shot2_Vib = false;
    show(pgGame_tex_vibra, false);
    c.g_fTimeAvoid = 0;
    ble_->g_b_Shot1_Hit = ble_->g_b_Shot2_Hit = false;
    c.g_nBattleTimeLastSec = -1;
    ++c.g_n_Score_Cur;
    std::string entry = "0_" + platform::text::formatFloat7(c.g_f_Time_LDSB) + "_1@";
    c.g_str_BestACProcess += entry;
    engine().log().line(entry);
    hoopScore2(c.g_n_Score_Cur);
    PlayVoice_Score(c.g_n_Score_Cur, kShotClock - c.g_f_Time);
    c.g_f_Time = 0;
    firstBasketVoice();
    if (c.g_n_Score_Cur >= 6 && c.g_n_Score_Cur % 10 == 0) {
        voice(c.g_n_Voice_SingleBallFlag == 0 ? 29 : 30);
        c.g_n_Voice_SingleBallFlag = c.g_n_Voice_SingleBallFlag == 0 ? 1 : 0;
    }
}

// The rebound window: the indicator counts the second up; without a basket
// the clock runs out on the next frame.
void vn_mode_singleplayer::singleBallRebound() {
    auto& c = *core_;
    c.g_f_TimeVibra += frameStep();
    show(pgGame_tex_vibra, true);
    setText(pgGame_tex_vibra, RimTimeText(c.g_f_TimeVibra));
    if (c.g_f_TimeVibra < kReboundWindow) return;
    ble_->g_b_Shot1_Vib = ble_->g_b_Shot2_Vib = false;
    show(pgGame_tex_vibra, false);
    c.g_f_TimeVibra = 0;
    c.g_f_Time = kShotClock;
}

void vn_mode_singleplayer::singleBallResults() {
    auto& c = *core_;
    const int score = c.g_n_Score_Cur;
    showResults(score);
    if (c.g_n_GameMode == 100) {
        ladderResults("3.20.1.0", "Post_LDSB_AC");
        return;
    }
    c.g_str_Menu_Cur = "3.0.1.0";
    if (score > c.g_n_Score_Highest) {
        c.g_n_Score_Highest = score;
        voice(9);
    }
    show(pgRes_img_reward, false);
    show(pgRes_btn_FB, false);
    show(pgRes_btn_TT, false);
    if (score >= 5) achieve(1, 3);
    achieveMilestones(score, {{10, 0}, {30, 1}, {50, 2}, {100, 3}}, 4);
    ++c.g_ACH_SingleBall_nPlayCount;
    achieveMilestones(c.g_ACH_SingleBall_nPlayCount, {{100, 0}, {500, 1}, {1000, 2}}, 5);
    pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    c.Game_Save();
    c.g_n_Score_Last = score;
}

void vn_mode_singleplayer::singleBallReturn() {
    const bool ladder = core_->g_n_GameMode == 100;
    resultsReturnTimer(ladder ? "3.20.1.1" : "3.0.1.1", ladder ? "3.20" : "3.0", true);
}
