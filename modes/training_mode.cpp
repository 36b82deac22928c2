// Training (game mode 5): a timed duel on the challenge screen against the
// "Coach", who throws at the level's interval, makes half its throws at
// random and never misses four in a row. Every basket of either side is
// worth 2; ending the level ahead of the coach passes it and unlocks the
// next one.
#include <algorithm>

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"

using namespace modes;

namespace {
constexpr float kReturnAfter = 30.0f;
constexpr const char* kCoachPicture = "pic/top_userphoto_default";
constexpr int kLastLevel = 9;
} // namespace

// Like the single-ball routine, this one does not check the time scale.
void vn_mode_singleplayer::Mode_Training_CountDown() {
    auto& c = *core_;
    if (c.g_n_GameMode != 5 || c.g_lis_DAT_Training.empty()) return;
    c.g_n_TrainingLevel =
        std::clamp(c.g_n_TrainingLevel, 0, static_cast<int>(c.g_lis_DAT_Training.size()) - 1);
    runSteps({.prepare = &vn_mode_singleplayer::trainingPrepare,
              .secondReady = false,
              .hoopTimeAtPlay = trainingLevel().nTimeCountDown,
              .startPlay = &vn_mode_singleplayer::trainingStartPlay,
              .play = &vn_mode_singleplayer::trainingPlay,
              .shots = &vn_mode_singleplayer::trainingShots,
              .timeUpWait = &vn_mode_singleplayer::trainingTimeUp,
              .results = &vn_mode_singleplayer::trainingResults,
              .resultsReturn = &vn_mode_singleplayer::trainingReturn});
}

const clsDat_Training& vn_mode_singleplayer::trainingLevel() const {
    return core_->g_lis_DAT_Training[static_cast<size_t>(core_->g_n_TrainingLevel)];
}

void vn_mode_singleplayer::trainingPrepare() {
    auto& c = *core_;
    pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    pgChall_tex_nameB->text = "Coach";
    showPlayerPicture(pgChall_img_picA);
    pgChall_img_picB->texture.reset();
    pgChall_img_picB->sprite = kCoachPicture;
    c.g_n_AI_Score = 0;
    pgChall_tex_levelTitle->text = "Level";
    show(pgChall_tex_levelTitle, true);
    show(pgChall_tex_levelNum, true);
    pgChall_tex_levelNum->text = std::to_string(c.g_n_TrainingLevel + 1);
    pgChall_tex_scoreA->text = "000";
    pgChall_tex_scoreB->text = "000";
    voice(14);
    showReadyScreen(TwoDigits(trainingLevel().nTimeCountDown));
}

void vn_mode_singleplayer::trainingStartPlay() {
    hoopTime(0);
    startPlay();
    core_->g_nCoachMissCount = 0;
    show(pgChall_tex_levelTitle, true);
    show(pgChall_tex_levelNum, true);
}

void vn_mode_singleplayer::trainingPlay() {
    auto& c = *core_;
    const int length = trainingLevel().nTimeCountDown;
    const float T = static_cast<float>(length);
    float& t = c.g_f_Time;
    setText(pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    setText(pgChall_tex_scoreB, ThreeDigits(c.g_n_AI_Score));
    setText(pgChall_tex_levelNum, std::to_string(c.g_n_TrainingLevel + 1));
    showPlayClock(length - 1 - WholeSeconds(t), t);
    hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += frameStep();
    setProgress(1 - t / T);
    if (t >= T) timeUp();
}

void vn_mode_singleplayer::trainingShots() {
    auto& c = *core_;
    keepShootingVoice();
    if (ble_->g_b_Shot2_Hit) {
        sound(8);
        ble_->g_b_Shot1_Hit = ble_->g_b_Shot2_Hit = false;
        c.g_n_Score_Cur += 2;
        PlayVoice_Score(c.g_n_Score_Cur, static_cast<float>(trainingLevel().nTimeCountDown) - c.g_f_Time);
        afterBasket();
    }
    c.g_f_Time2ThrowCPU += frameStep();
    if (c.g_f_Time2ThrowCPU > trainingLevel().fTimeCPU) coachThrow();
}

void vn_mode_singleplayer::coachThrow() {
    auto& c = *core_;
    c.g_f_Time2ThrowCPU = 0;
    if (CoachThrowScores(engine().random().Range(0, 2), c.g_nCoachMissCount)) {
        c.g_nCoachMissCount = 0;
        c.g_n_AI_Score += 2;
        pgChall_tex_scoreB->text = ThreeDigits(c.g_n_AI_Score);
        hoopScore1(c.g_n_AI_Score);
        engine().log().line("hit");
    } else {
        ++c.g_nCoachMissCount;
        engine().log().line("miss");
    }
}

// Step 290, without a wait: the coach's score goes to the results at once.
void vn_mode_singleplayer::trainingTimeUp() {
    pgChallRes_tex_scoreB->text = ThreeDigits(core_->g_n_AI_Score);
    core_->g_nCountDownStage = 300;
    core_->g_f_Time = 0;
    ble_->SBuff_Reset();
}

void vn_mode_singleplayer::trainingResults() {
    auto& c = *core_;
    voice(8);
    for (engine::Widget* w : std::initializer_list<engine::Widget*>{
             pgChallRes_tex_ach, pgChallRes_btn_Ach, pgChallRes_tex_medal, pgChallRes_img_medal,
             pgChallRes_btn_FB, pgChallRes_btn_TT, pgChallRes_btn_reChall})
        show(w, false);
    show(pgChallRes_tex_result, true);
    show(c.plbtn_btn_pause, false);
    show(c.plbtn_btn_return, true);
    trainingVerdict();
    c.g_nCountDownStage = 310;
    c.g_f_Time = 0;
    c.g_str_Menu_Cur = "3.0.2.0.0";
    pgChallRes_tex_scoreA->text = ThreeDigits(c.g_n_Score_Cur);
    showPlayerPicture(pgChallRes_img_picA);
    pgChallRes_tex_scoreB->text = ThreeDigits(c.g_n_AI_Score);
    pgChallRes_img_picB->texture.reset();
    pgChallRes_img_picB->sprite = kCoachPicture;
    c.g_f_TimeEndCount = 0;
}

// "Pass" unlocks the next level (the last one unlocks nothing further) and
// posts the unlock text; "Draw" and "Fail" change nothing.
void vn_mode_singleplayer::trainingVerdict() {
    auto& c = *core_;
    const int own = c.g_n_Score_Cur, coach = c.g_n_AI_Score;
    if (own == coach) {
        pgChallRes_tex_result->text = "Draw";
        pgChallRes_tex_result->color = engine::Color::gray();
        return;
    }
    if (own < coach) {
        pgChallRes_tex_result->text = "Fail";
        pgChallRes_tex_result->color = engine::Color::cyan();
        return;
    }
    pgChallRes_tex_result->text = "Pass";
    pgChallRes_tex_result->color = engine::Color::yellow();
    ACH_Trigger(pgChallRes_img_medal, pgChallRes_tex_medal, pgChallRes_btn_FB, pgChallRes_btn_TT, 13,
                c.g_n_TrainingLevel, 1);
    if (c.g_n_TrainingLevel < kLastLevel) {
        ++c.g_n_TrainingLevel;
        auto& next = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
        next.nPass = 1;
        if (next.btn_trigger) next.btn_trigger->interactable = true;
    }
    c.SData_addChild(false, "Post_Training", 0, 0, 0, "", "", "");
}

void vn_mode_singleplayer::trainingReturn() {
    auto& c = *core_;
    if (!c.gobj_panel_chall_p2p_result->shown()) {
        // The player left the results: the game is over now.
        c.g_nCountDownStage = 320;
        hoopClear();
        return;
    }
    c.g_f_TimeEndCount += frameStep();
    if (c.g_f_TimeEndCount <= kReturnAfter) return;
    c.g_nCountDownStage = 320;
    hoopClear();
    c.gobj_panel_panel_mode->SetActive(true);
    c.gobj_panel_panel_picture_rank->SetActive(false);
    c.plbtn_btn_return->SetActive(true);
    c.plbtn_btn_pause->SetActive(false);
    gobj_panel_training_level_->SetActive(true);
    c.gobj_panel_chall_p2p->SetActive(false);
    c.gobj_panel_chall_p2p_result->SetActive(false);
    c.plmode_img_mode->sprite = "mode/top_singleplayer";
    musicMenu();
    c.g_str_Menu_Cur = "3.0.2";
}
