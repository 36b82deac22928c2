// The sequence every single-player game shares, written once: the start
// button's resets, the "READY" screen, the count-down mirrored on the hoop,
// the start of play, the play clock, time's up, the results and the return
// to the mode menu. Each mode's step routine calls these with what differs.
#include <algorithm>
#include <array>

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/vn_mode_singleplayer.h"

namespace {
constexpr float kReturnAfter = 30.0f; // the results go back to the mode menu by themselves
} // namespace

// ---- the step machine ------------------------------------------------------------

void vn_mode_singleplayer::runSteps(PlayMode& mode) {
    int& step = core_->g_nCountDownStage;
    using namespace play_step;
    if (step >= kCountDownFirst && step <= kCountDownLast) {
        countDown(mode.hoopTimeAtPlay());
        return;
    }
    switch (step) {
    case kPrepare: mode.prepare(); break;
    case kReady:
        if (waited(mode.readyWait())) afterReady(mode.secondReady());
        break;
    case kSecondReady:
        if (waited(mode.secondReadyWait())) toCountDown();
        break;
    case kStartPlay: mode.startPlay(); break;
    case kPlay: mode.play(); break;
    case kStageStartsOver: nextStage(); break;
    case kTimeUpWait: mode.timeUpWait(); break;
    case kResults:
        if (waited(2.0f)) mode.results();
        break;
    case kResultsReturn: mode.resultsReturn(); break;
    default: break; // kResultsLeft and kOver: the game is over
    }
    if (step == kPlay) mode.shots();
}

void PlayMode::timeUpWait() { sp_.timeUpWait(); }

void vn_mode_singleplayer::nextStage() {
    if (frameStep() <= 0) return;
    core_->g_nCountDownStage = play_step::kPrepare;
    core_->g_f_Time = 0;
}

// ---- the start button ----------------------------------------------------------

void vn_mode_singleplayer::resetGame(const char* menu) {
    auto& c = *core_;
    c.g_str_Menu_Cur = menu;
    c.g_nCountDownStage = play_step::kPrepare;
    c.g_f_Time = 0;
    c.g_f_3sec_Countdown = 0;
    c.g_b_FirstSlumDrunk = false;
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    // A medal earned in an earlier game would stand on this game's results.
    pgRes_img_reward->SetActive(false);
    pgRes_tex_reward->SetActive(false);
}

void vn_mode_singleplayer::resetHoopForStart(bool raiseDisplay1) {
    hoopTime(5);
    ble_->g_b_Req_AddScore1 = false;
    ble_->g_b_Req_AddScore2 = false;
    ble_->scoreNum1 = 0;
    if (raiseDisplay1) hoopScore1(0);
    hoopScore2(0);
    musicStop();
    sound(0);
}

// ---- "READY" and the count-down -------------------------------------------------

void vn_mode_singleplayer::showReadyScreen(const std::string& seconds) {
    ble_->SBuff_Reset();
    setTimer(seconds, "00");
    setProgress(1);
    hoopTime(5);
    showReady("READY", 160);
    core_->g_f_Time = 0;
    core_->g_nCountDownStage = play_step::kReady;
}

bool vn_mode_singleplayer::waited(float seconds) {
    core_->g_f_Time += frameStep();
    return core_->g_f_Time >= seconds;
}

// "READY" has stood 1.5 s: the count-down begins, or the arcade game's
// "get ready" call comes first with 1.5 s more (step 888).
void vn_mode_singleplayer::afterReady(bool secondReady) {
    if (!secondReady) {
        toCountDown();
        return;
    }
    voice(14);
    core_->g_nCountDownStage = play_step::kSecondReady;
    core_->g_f_Time = 0;
}

void vn_mode_singleplayer::toCountDown() {
    core_->g_nCountDownStage = play_step::kCountDownFirst;
    core_->g_f_Time = 0;
    sound(5);
}

// Steps 1 to 5: "5" to "1", a second each, with the hoop's time display
// counting 5 (set when the game was prepared), 4, 3, 2, 1 and then the play
// time.
void vn_mode_singleplayer::countDown(int hoopTimeAtPlay) {
    static constexpr std::array<const char*, 5> kDigits{"5", "4", "3", "2", "1"};
    int& step = core_->g_nCountDownStage;
    setText(pgReady_tex_msg, kDigits[static_cast<size_t>(step - play_step::kCountDownFirst)]);
    core_->g_f_Time += frameStep();
    if (step < play_step::kCountDownLast) {
        if (core_->g_f_Time >= 1.0f) {
            core_->g_f_Time = 0;
            hoopTime(play_step::kCountDownLast - step);
            ++step;
        }
    } else if (core_->g_f_Time > 1.0f) {
        core_->g_f_Time = 0;
        step = play_step::kStartPlay;
        hoopTime(hoopTimeAtPlay);
    }
}

// ---- play ----------------------------------------------------------------------

void vn_mode_singleplayer::startPlay() {
    auto& c = *core_;
    c.g_nCountDownStage = play_step::kPlay;
    c.gobj_panel_single_readysucess->SetActive(false);
    c.g_f_Time = 0;
    c.g_n_RunningCount = 0;
    ble_->g_b_Shot1_Hit = false;
    ble_->g_b_Shot2_Hit = false;
    musicGame();
    PlayVoice_Score_Reset();
}

void vn_mode_singleplayer::showPlayClock(int seconds, float t) {
    const std::string s = modes::TwoDigits(seconds);
    if (auto h = modes::HundredthsText(t))
        setTimer(s, *h);
    else
        setText(pltimer_tex_time, s);
}

void vn_mode_singleplayer::hoopSecondsWhenChanged(int seconds) {
    if (seconds == core_->g_nBattleTimeLastSec) return;
    core_->g_nBattleTimeLastSec = seconds;
    hoopTime(seconds);
}

void vn_mode_singleplayer::timeUp() {
    voice(6);
    showTimeUp();
    core_->g_nCountDownStage = play_step::kTimeUpWait;
}

void vn_mode_singleplayer::showTimeUp() {
    setTimer("00", "00");
    core_->gobj_panel_single_readysucess->SetActive(true);
    showReady("TIME'S UP", 110);
    core_->g_f_Time = 0;
    musicStop();
    sound(16);
}

// Three seconds without a basket: "keep shooting", two lines in turn.
void vn_mode_singleplayer::keepShootingVoice() {
    auto& c = *core_;
    c.g_f_3sec_Countdown += frameStep();
    if (c.g_f_3sec_Countdown <= 3.0f) return;
    voice(c.g_n_3sec_emptyshotPlayVoice == 0 ? 26 : 27);
    c.g_n_3sec_emptyshotPlayVoice = c.g_n_3sec_emptyshotPlayVoice == 0 ? 1 : 0;
    c.g_f_3sec_Countdown = 0;
}

void vn_mode_singleplayer::firstBasketVoice() {
    if (core_->g_b_FirstSlumDrunk) return;
    core_->g_b_FirstSlumDrunk = true;
    voice(24);
}

// After a scored basket: the prompts start over and the time display is sent
// again after the new score.
void vn_mode_singleplayer::afterBasket() {
    firstBasketVoice();
    core_->g_f_3sec_Countdown = 0;
    core_->g_nBattleTimeLastSec = -1;
    hoopScore2(core_->g_n_Score_Cur);
}

// ---- results and the return ------------------------------------------------------

// Step 290 of arcade and single ball: 1.5 s after time is up, the second
// call and the queue emptied before the results.
void vn_mode_singleplayer::timeUpWait() {
    if (!waited(1.5f)) return;
    voice(8);
    core_->g_f_Time = 0;
    core_->g_nCountDownStage = play_step::kResults;
    ble_->SBuff_Reset();
}

void vn_mode_singleplayer::showResults(int score) {
    core_->g_nCountDownStage = play_step::kResultsReturn;
    core_->g_f_Time = 0;
    core_->g_f_TimeEndCount = 0;
    pgRes_tex_score->text = modes::ThreeDigits(score);
}

void vn_mode_singleplayer::ladderResults(const char* menu, const char* post) {
    auto& c = *core_;
    c.g_str_Menu_Cur = menu;
    c.g_n_LD_Score = c.g_n_Score_Cur;
    if (c.g_n_LD_Score < 1)
        pgRes_tex_ladderRank->text = "Fail";
    else
        c.SData_addChild(false, post, 0, 0, 0, "", "", "");
}

// Step 310 of arcade and single ball: back to the mode menu 30 s after the
// results appeared, except while the achievements view opened from them is up.
void vn_mode_singleplayer::resultsReturnTimer(const char* achViewCode, const char* menu, bool singleBall) {
    auto& c = *core_;
    if (c.g_str_Menu_Cur != achViewCode) c.g_f_TimeEndCount += frameStep();
    if (c.g_f_TimeEndCount <= kReturnAfter) return;
    c.g_f_TimeEndCount = 0;
    c.g_nCountDownStage = play_step::kResultsLeft;
    hoopClear();
    c.gobj_panel_single_result->SetActive(false);
    if (singleBall) c.gobj_panel_panel_picture_rank->SetActive(false);
    returnToMenu(menu);
}

play_step::ResultsWait vn_mode_singleplayer::resultsWait(bool resultsShown) {
    auto& c = *core_;
    if (resultsShown) {
        c.g_f_TimeEndCount += frameStep();
        if (c.g_f_TimeEndCount <= kReturnAfter) return play_step::ResultsWait::Running;
    }
    c.g_nCountDownStage = play_step::kResultsLeft;
    hoopClear();
    return resultsShown ? play_step::ResultsWait::TimedOut : play_step::ResultsWait::Left;
}

void vn_mode_singleplayer::leaveChallengeScreen(const char* modePicture, const char* menu) {
    auto& c = *core_;
    c.gobj_panel_chall_p2p_result->SetActive(false);
    c.gobj_panel_chall_p2p->SetActive(false);
    c.gobj_panel_panel_mode->SetActive(true);
    c.gobj_panel_panel_picture_rank->SetActive(false);
    c.plbtn_btn_return->SetActive(true);
    c.plmode_img_mode->sprite = modePicture;
    musicMenu();
    c.g_str_Menu_Cur = menu;
}

void vn_mode_singleplayer::returnToMenu(const char* menu) {
    auto& c = *core_;
    c.gobj_panel_panel_mode->SetActive(true);
    c.gobj_panel_single_main->SetActive(true);
    c.gobj_panel_panel_timer->SetActive(false);
    c.plbtn_btn_return->SetActive(true);
    musicMenu();
    c.g_str_Menu_Cur = menu;
}

// ---- texts ---------------------------------------------------------------------

void vn_mode_singleplayer::showReady(const char* text, int fontSize) {
    pgReady_tex_msg->text = text;
    pgReady_tex_msg->fontSize = fontSize;
}

void vn_mode_singleplayer::setText(engine::Text* t, const std::string& text) {
    if (t->text != text) t->text = text;
}

void vn_mode_singleplayer::setTimer(const std::string& seconds, const std::string& hundredths) {
    setText(pltimer_tex_time, seconds);
    setText(pltimer_tex_msec, hundredths);
}

void vn_mode_singleplayer::setProgress(float fraction) {
    pltimer_img_bar->rect.w = barWidth_ * std::clamp(fraction, 0.0f, 1.0f);
}
