// The single-player controller: the late-work driver, the start buttons and
// the step routines of arcade (game modes 1 and 101), single ball (0 and
// 100) and training (5). The screen set-up by menu id is in
// singleplayer_screens.cpp.
#include "modes/vn_mode_singleplayer.h"

#include <algorithm>
#include <array>

#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/announcer.h"
#include "modes/game_rules.h"
#include "modes/training_rules.h"
#include "modes/vn_sfx_music.h"
#include "platform/text/invariant_number.h"

using namespace modes;

namespace {
void show(engine::Widget* w, bool on) {
    if (w) w->SetActive(on);
}
AnnouncerState announcerOf(vn_core& c) {
    return {c.g_n_Voice_Score_Per10, c.g_n_Voice_Score_Per50, c.g_n_5sec_combo_shot,
            c.g_f_5sec_combo_time,   c.g_n_5sec_combo_Snd,    c.g_n_Multi_Beyond_Snd};
}
constexpr float kShotClock = 3.0f;
constexpr float kReturnAfter = 30.0f;
} // namespace

// ---- start-up ------------------------------------------------------------------

void vn_mode_singleplayer::Bind(engine::SceneBinder& b) {
    core_ = engine().component<vn_core>();
    ble_ = engine().component<vn_ble_core>();
    sfx_ = engine().component<vn_sfx_music>();
    if (!core_ || !ble_ || !sfx_)
        b.fail("the single-player controller needs vn_core, vn_ble_core and vn_sfx_music");
#define BIND(w) b.bind(w, #w)
    BIND(pgGame_img_stage);
    BIND(pgGame_tex_stageTitle);
    BIND(pgGame_tex_stageNum);
    BIND(pgGame_img_userpic);
    BIND(pgGame_tex_username);
    BIND(pgGame_tex_score);
    BIND(pgGame_img_lastBg);
    BIND(pgGame_tex_lastTitle);
    BIND(pgGame_tex_last);
    BIND(pgGame_img_bestBg);
    BIND(pgGame_tex_bestTitle);
    BIND(pgGame_tex_best);
    BIND(pgGame_tex_vibra);
    BIND(pgReady_tex_msg);
    BIND(pltimer_tex_time);
    BIND(pltimer_tex_msec);
    BIND(pltimer_img_bar);
    BIND(pgRes_tex_score);
    BIND(pgRes_tex_lastTitle);
    BIND(pgRes_tex_last);
    BIND(pgRes_tex_bestTitle);
    BIND(pgRes_tex_best);
    BIND(pgRes_tex_ladderRank);
    BIND(pgRes_img_reward);
    BIND(pgRes_tex_reward);
    BIND(pgRes_btn_FB);
    BIND(pgRes_btn_TT);
    BIND(pgSRes_btn_ViewAch);
    BIND(pgChall_tex_nameA);
    BIND(pgChall_tex_nameB);
    BIND(pgChall_img_picA);
    BIND(pgChall_img_picB);
    BIND(pgChall_tex_scoreA);
    BIND(pgChall_tex_scoreB);
    BIND(pgChall_tex_levelTitle);
    BIND(pgChall_tex_levelNum);
    BIND(pgChallRes_tex_result);
    BIND(pgChallRes_tex_scoreA);
    BIND(pgChallRes_tex_scoreB);
    BIND(pgChallRes_img_picA);
    BIND(pgChallRes_img_picB);
    BIND(pgChallRes_img_medal);
    BIND(pgChallRes_tex_medal);
    BIND(pgChallRes_tex_ach);
    BIND(pgChallRes_btn_Ach);
    BIND(pgChallRes_btn_FB);
    BIND(pgChallRes_btn_TT);
    BIND(pgChallRes_btn_reChall);
#undef BIND
    b.bind(gobj_panel_training_level_, "gobj_panel_training_level");
    if (pltimer_img_bar) barWidth_ = pltimer_img_bar->rect.w;
}

void vn_mode_singleplayer::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (vn_mode_singleplayer::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_PlayArcade", &vn_mode_singleplayer::onClick_PlayArcade);
    on("onClick_PlayLadder_Arcade", &vn_mode_singleplayer::onClick_PlayLadder_Arcade);
    on("onClick_PlaySingleBall", &vn_mode_singleplayer::onClick_PlaySingleBall);
    on("onClick_PlayLadder_SingleBall", &vn_mode_singleplayer::onClick_PlayLadder_SingleBall);
    on("onClick_Training", &vn_mode_singleplayer::onClick_Training);
    h.add("onClick_TrainSelLevel", [this](const engine::Event& e) { onClick_TrainSelLevel(e.arg); });
}

void vn_mode_singleplayer::RegisterFields(engine::Inspector& in) {
    in.add("vn_mode_singleplayer.g_fTime_Arcade", &g_fTime_Arcade);
    in.add("vn_mode_singleplayer.g_fPlaySpeedScale", &g_fPlaySpeedScale);
    in.add("vn_mode_singleplayer.g_fTime_Training", &g_fTime_Training);
    in.add("vn_mode_singleplayer.g_str_Menu_Pre", &g_str_Menu_Pre);
}

void vn_mode_singleplayer::Start() {
    auto& ops = engine().commands();
    // expect-queued NAME [no]: a server request of that name waits in the
    // request queue (or, with "no", does not). The dispatcher starts queued
    // requests in the next frame's late work, so check right after the step.
    ops.add("expect-queued", [this](engine::CommandContext& c) -> int {
        if (c.args.empty() || c.args.size() > 2 || (c.args.size() == 2 && c.args[1] != "no")) {
            c.err << "expect-queued: expected NAME [no]\n";
            return 2;
        }
        bool wanted = c.args.size() == 1, found = false;
        for (auto& slot : core_->g_lis_SData)
            found = found || (slot.bReq && slot.sType == c.args[0]);
        if (found == wanted) return 0;
        c.err << "expect-queued " << c.args[0] << ": " << (found ? "queued" : "not queued") << "\n";
        return 1;
    });
    ops.addOperation("vn_mode_singleplayer.Get_Training_Pass",
                     [this] { engine().log().line("training pass " + Get_Training_Pass()); });
}

void vn_mode_singleplayer::ResetInstanceState() {
    static_cast<vn_mode_singleplayer_instance&>(*this) = vn_mode_singleplayer_instance{};
}

// ---- the late-work driver ------------------------------------------------------

void vn_mode_singleplayer::LateUpdate() {
    Menu_OnOff();
    Mode_Arcade_CountDown();
    Mode_SingleBall_CountDown();
    Mode_Training_CountDown();
    Mode_Offline_ChallengeTo_CountDown();
    Mode_Challenge_Offline_CountDown();
    Mode_ladder_singleball_challTo_CountDown();
    TempKeyInput();
}

void vn_mode_singleplayer::TempKeyInput() {
    if (engine().services().GetKeyDown("R")) {
        ble_->g_b_Shot2_Hit = true;
        engine().log().line("hhhhG");
    }
}

// ---- requests ------------------------------------------------------------------

float vn_mode_singleplayer::frameStep() const { return core_->deltaTime; }
bool vn_mode_singleplayer::isLadder() const { return core_->g_n_GameMode >= 100; }
void vn_mode_singleplayer::hoopTime(int seconds) { ble_->g_n_Req_ShowTime = seconds; }
void vn_mode_singleplayer::hoopScore1(int value) {
    ble_->scoreNum1 = value;
    ble_->g_b_Req_AddScore1 = true;
}
void vn_mode_singleplayer::hoopScore2(int value) {
    ble_->scoreNum2 = value;
    ble_->g_b_Req_AddScore2 = true;
}
void vn_mode_singleplayer::hoopClear() { ble_->g_b_Req_Clear = true; }
void vn_mode_singleplayer::sound(int n) { sfx_->PlaySnd(n); }
void vn_mode_singleplayer::voice(int n) { sfx_->PlayVoice(n); }
void vn_mode_singleplayer::musicGame() {
    sfx_->PlayMusic();
    sfx_->g_n_LastPlayMusicID = 1;
}
void vn_mode_singleplayer::musicMenu() {
    sfx_->g_nReqPlay_Music_static = 0;
    sfx_->g_n_LastPlayMusicID = 0;
}
void vn_mode_singleplayer::musicStop() { sfx_->StopMusicAll(); }
void vn_mode_singleplayer::achieve(int nType0, int nType1) {
    ACH_Trigger(pgRes_img_reward, pgRes_tex_reward, pgRes_btn_FB, pgRes_btn_TT, nType0, nType1, 1);
}

void vn_mode_singleplayer::ACH_Trigger(engine::Image* imgMedal, engine::Text* iLabDesc, engine::Widget* imgFB,
                                       engine::Widget* imgTT, int nType0, int nType1, int nPass) {
    core_->ACH_Trigger_Queued(imgMedal, iLabDesc, imgFB, imgTT, nType0, nType1, nPass);
}

void vn_mode_singleplayer::ACH_Trigger_woGObj(int nType0, int nType1, int nPass) {
    core_->ACH_Trigger_Queued(nullptr, nullptr, nullptr, nullptr, nType0, nType1, nPass);
}

int vn_mode_singleplayer::PlayVoice_Score(int nPlayerScore, float fRemainTime) {
    int v = ScoreVoice(announcerOf(*core_), nPlayerScore, fRemainTime);
    if (v != kNoVoice) voice(v);
    return 0;
}

void vn_mode_singleplayer::PlayVoice_Score_Reset() { ResetAnnouncer(announcerOf(*core_)); }

// ---- the shared sequence ---------------------------------------------------------

bool vn_mode_singleplayer::waited(float seconds) {
    core_->g_f_Time += frameStep();
    return core_->g_f_Time >= seconds;
}

void vn_mode_singleplayer::showReady(const char* text, int fontSize) {
    pgReady_tex_msg->text = text;
    pgReady_tex_msg->fontSize = fontSize;
}

void vn_mode_singleplayer::setTimer(const std::string& seconds, const std::string& hundredths) {
    if (pltimer_tex_time->text != seconds) pltimer_tex_time->text = seconds;
    if (pltimer_tex_msec->text != hundredths) pltimer_tex_msec->text = hundredths;
}

void vn_mode_singleplayer::setProgress(float fraction) {
    pltimer_img_bar->rect.w = barWidth_ * std::clamp(fraction, 0.0f, 1.0f);
}

// Steps 1 to 5: "5" to "1", a second each, with the hoop's time display
// counting 5 (set when the game was prepared), 4, 3, 2, 1 and then the play
// time.
void vn_mode_singleplayer::countDown(int hoopTimeAtPlay) {
    static constexpr std::array<const char*, 5> kDigits{"5", "4", "3", "2", "1"};
    int& step = core_->g_nCountDownStage;
    if (pgReady_tex_msg->text != kDigits[static_cast<size_t>(step - 1)])
        pgReady_tex_msg->text = kDigits[static_cast<size_t>(step - 1)];
    core_->g_f_Time += frameStep();
    if (step < 5) {
        if (core_->g_f_Time >= 1.0f) {
            core_->g_f_Time = 0;
            hoopTime(5 - step);
            ++step;
        }
    } else if (core_->g_f_Time > 1.0f) {
        core_->g_f_Time = 0;
        step = 6;
        hoopTime(hoopTimeAtPlay);
    }
}

// Three seconds without a basket: "keep shooting", two lines in turn.
void vn_mode_singleplayer::keepShootingVoice() {
    core_->g_f_3sec_Countdown += frameStep();
    if (core_->g_f_3sec_Countdown > 3.0f) {
        voice(core_->g_n_3sec_emptyshotPlayVoice == 0 ? 26 : 27);
        core_->g_n_3sec_emptyshotPlayVoice = core_->g_n_3sec_emptyshotPlayVoice == 0 ? 1 : 0;
        core_->g_f_3sec_Countdown = 0;
    }
}

// Step 290 of arcade and single ball: 1.5 s after time is up, the second
// call and the queue emptied before the results.
void vn_mode_singleplayer::timeUpWait() {
    if (!waited(1.5f)) return;
    voice(8);
    core_->g_f_Time = 0;
    core_->g_nCountDownStage = 300;
    ble_->SBuff_Reset();
}

void vn_mode_singleplayer::returnToMenu(const char* menu) {
    core_->gobj_panel_panel_mode->SetActive(true);
    core_->gobj_panel_single_main->SetActive(true);
    core_->gobj_panel_panel_timer->SetActive(false);
    core_->plbtn_btn_return->SetActive(true);
    musicMenu();
    core_->g_str_Menu_Cur = menu;
}

// Step 310 of arcade and single ball: back to the mode menu 30 s after the
// results appeared, except while the achievements view opened from them is up.
void vn_mode_singleplayer::resultsReturnTimer(const char* achViewCode, const char* menu, bool singleBall) {
    if (core_->g_str_Menu_Cur != achViewCode) core_->g_f_TimeEndCount += frameStep();
    if (core_->g_f_TimeEndCount <= kReturnAfter) return;
    core_->g_f_TimeEndCount = 0;
    core_->g_nCountDownStage = 320;
    hoopClear();
    core_->gobj_panel_single_result->SetActive(false);
    if (singleBall) core_->gobj_panel_panel_picture_rank->SetActive(false);
    returnToMenu(menu);
}

// ---- starting games --------------------------------------------------------------

void vn_mode_singleplayer::StartArcade(bool ladder, bool timerTexts) {
    auto& c = *core_;
    c.g_str_Menu_Cur = ladder ? "3.20.0" : "3.0.0";
    c.g_n_GameMode = ladder ? 101 : 1;
    c.g_n_ArcadeStage = 1;
    c.g_nCountDownStage = 0;
    c.g_f_Time = 0;
    c.g_f_3sec_Countdown = 0;
    c.g_b_FirstSlumDrunk = false;
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    c.g_str_BestACProcess.clear();
    // A game that ended in the last quarter left the flag up; without this
    // the next game's first stage would never call its last quarter.
    c.g_b_Last15sec = false;
    hoopTime(5);
    ble_->g_b_Req_AddScore1 = false;
    ble_->g_b_Req_AddScore2 = false;
    ble_->scoreNum1 = 0;
    hoopScore2(0);
    musicStop();
    sound(0);
    if (timerTexts) setTimer("60", "00");
}

void vn_mode_singleplayer::onClick_PlayArcade() { StartArcade(false, true); }
void vn_mode_singleplayer::onClick_PlayLadder_Arcade() { StartArcade(true, true); }

void vn_mode_singleplayer::onClick_PlaySingleBall() {
    auto& c = *core_;
    c.g_str_Menu_Cur = "3.0.1";
    c.g_n_GameMode = 0;
    c.g_nCountDownStage = 0;
    c.g_f_Time = 0;
    c.g_f_3sec_Countdown = 0;
    c.g_b_FirstSlumDrunk = false;
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    c.g_str_BestACProcess.clear();
    setTimer("03", "00");
    hoopTime(5);
    ble_->g_b_Req_AddScore1 = false;
    ble_->g_b_Req_AddScore2 = false;
    ble_->scoreNum1 = 0;
    hoopScore2(0);
    musicStop();
    sound(0);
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
    auto& c = *core_;
    c.g_n_TrainingLevel = std::clamp(nLv, 0, 9);
    setProgress(1);
    c.g_str_Menu_Cur = "3.0.2.0";
    c.g_b_FirstSlumDrunk = false;
    c.g_f_3sec_Countdown = 0;
    c.g_nCountDownStage = 0;
    c.g_f_Time = 0;
    hoopTime(5);
    hoopScore1(0);
    hoopScore2(0);
    musicStop();
    c.g_n_Score_Cur = 0;
    c.g_nBattleTimeLastSec = -1;
    sound(0);
    setTimer("60", "00");
}

// ---- arcade --------------------------------------------------------------------

void vn_mode_singleplayer::Mode_Arcade_CountDown() {
    auto& c = *core_;
    if (c.g_n_GameMode != 1 && c.g_n_GameMode != 101) return;
    if (engine().time().timeScale == 0) return;
    int& step = c.g_nCountDownStage;
    const bool ladder = c.g_n_GameMode == 101;
    switch (step) {
    case 0: arcadePrepare(); break;
    case 777:
        if (waited(1.5f)) {
            voice(14);
            step = 888;
            c.g_f_Time = 0;
        }
        break;
    case 888:
        if (waited(1.5f)) {
            step = 1;
            c.g_f_Time = 0;
            sound(5);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: countDown(static_cast<int>(g_fTime_Arcade)); break;
    case 6: arcadeStartPlay(); break;
    case 99: arcadePlay(); break;
    case 280:
        if (frameStep() > 0) {
            step = 0;
            c.g_f_Time = 0;
        }
        break;
    case 290: timeUpWait(); break;
    case 300:
        if (waited(2.0f)) arcadeResults();
        break;
    case 310: resultsReturnTimer(ladder ? "3.20.0.1" : "3.0.0.1", ladder ? "3.20" : "3.0", false); break;
    default: break;
    }
    if (step == 99) arcadeScoring();
}

void vn_mode_singleplayer::arcadePrepare() {
    auto& c = *core_;
    const int stage = c.g_n_ArcadeStage;
    ble_->SBuff_Reset();
    show(pgGame_tex_vibra, false);
    if (int target = ArcadeStageTarget(stage); target > 0) hoopScore1(target);
    hoopScore2(c.g_n_Score_Cur);
    voice(9 + stage);
    setTimer(TwoDigits(static_cast<int>(g_fTime_Arcade)), "00");
    setProgress(1);
    pgGame_tex_stageTitle->text = "Stage";
    pgGame_tex_stageNum->text = std::to_string(stage);
    pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Highest_A);
    pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Last_A);
    hoopTime(5);
    showReady("READY", 160);
    c.g_nCountDownStage = 777;
    c.g_f_Time = 0;
}

void vn_mode_singleplayer::arcadeStartPlay() {
    auto& c = *core_;
    c.g_nCountDownStage = 99;
    c.gobj_panel_single_readysucess->SetActive(false);
    c.g_f_Time = 0;
    c.g_n_RunningCount = 0;
    ble_->g_b_Shot1_Hit = false;
    ble_->g_b_Shot2_Hit = false;
    musicGame();
    c.PlayVoice_Score_Reset();
    c.g_f_ach_acarde_5s = 0;
    c.g_n_ach_acarde_5s_Score = 0;
    c.g_f_ach_acarde_10s = 0;
    c.g_n_ach_acarde_10s_Score = 0;
}

void vn_mode_singleplayer::arcadePlay() {
    auto& c = *core_;
    const float T = g_fTime_Arcade;
    float& t = c.g_f_Time;
    // 1. Texts.
    std::string score = ThreeDigits(c.g_n_Score_Cur);
    if (pgGame_tex_score->text != score) pgGame_tex_score->text = score;
    const int secondsLeft = static_cast<int>(T) - 1 - WholeSeconds(t);
    if (auto h = HundredthsText(t))
        setTimer(TwoDigits(secondsLeft), *h);
    else if (std::string s = TwoDigits(secondsLeft); pltimer_tex_time->text != s)
        pltimer_tex_time->text = s;
    // 2. The hoop's time display, once per whole second.
    const int s = static_cast<int>(T - t);
    if (s != c.g_nBattleTimeLastSec) {
        c.g_nBattleTimeLastSec = s;
        hoopTime(s);
    }
    // 3. The clock.
    t += frameStep() * g_fPlaySpeedScale;
    setProgress(1 - t / T);
    // 4. The last quarter.
    if (!c.g_b_Last15sec && t > 0.75f * T) {
        c.g_b_Last15sec = true;
        voice(0);
    }
    // 5. The end of the stage.
    if (t < T) return;
    if (ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur)) {
        ++c.g_n_ArcadeStage;
        c.g_b_Last15sec = false;
        t = 0;
        c.g_nCountDownStage = 280;
        c.gobj_panel_single_readysucess->SetActive(true);
        setTimer(TwoDigits(static_cast<int>(T)), "00");
        setProgress(1);
        hoopClear();
    } else {
        voice(6);
        setTimer("00", "00");
        c.g_nCountDownStage = 290;
        c.gobj_panel_single_readysucess->SetActive(true);
        showReady("TIME'S UP", 110);
        t = 0;
        musicStop();
        sound(16);
    }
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
        const int p = ArcadeShotPoints(t, T) * c.g_nScoreMultiple;
        c.g_n_Score_Cur += p;
        c.g_str_BestACProcess += std::to_string(c.g_n_ArcadeStage) + "_" + platform::text::formatFloat7(t) +
                                 "_" + std::to_string(p) + "@";
        c.PlayVoice_Score(c.g_n_Score_Cur, T - t);
        if (AddToScoreWindow(c.g_f_ach_acarde_5s, c.g_n_ach_acarde_5s_Score, p, 5.0f, 11)) achieve(14, 0);
        if (AddToScoreWindow(c.g_f_ach_acarde_10s, c.g_n_ach_acarde_10s_Score, p, 10.0f, 25)) achieve(14, 1);
        if (!c.g_b_FirstSlumDrunk) {
            c.g_b_FirstSlumDrunk = true;
            voice(24);
        }
        c.g_f_3sec_Countdown = 0;
        c.g_nBattleTimeLastSec = -1;
        hoopScore2(c.g_n_Score_Cur);
    }
    ble_->g_b_Shot1_Vib = false;
    ble_->g_b_Shot2_Vib = false;
}

void vn_mode_singleplayer::arcadeResults() {
    auto& c = *core_;
    const int score = c.g_n_Score_Cur;
    voice(8);
    c.g_nCountDownStage = 310;
    c.g_f_Time = 0;
    c.g_f_TimeEndCount = 0;
    pgRes_tex_score->text = ThreeDigits(score);
    if (c.g_n_GameMode == 101) {
        c.g_str_Menu_Cur = "3.20.0.0";
        c.g_n_LD_Score = score;
        if (score < 1)
            pgRes_tex_ladderRank->text = "Fail";
        else
            c.SData_addChild(false, "Post_LDAC_AC", 0, 0, 0, "", "", "");
        return;
    }
    c.g_str_Menu_Cur = "3.0.0.0";
    if (score > c.g_n_Score_Highest_A) {
        c.g_n_Score_Highest_A = score;
        c.SData_addChild(false, "Post_BestAC", 0, 0, 0, "", "", "");
        voice(9);
    }
    if (c.g_n_ArcadeStage > 3) achieve(1, 2);
    static constexpr std::array<std::pair<int, int>, 5> kScoreSteps{
        {{224, 0}, {299, 1}, {349, 2}, {399, 3}, {499, 4}}};
    for (auto [above, step] : kScoreSteps)
        if (score > above) achieve(2, step);
    ++c.g_ACH_Arcade_nPlayCount;
    static constexpr std::array<std::pair<int, int>, 3> kPlaySteps{{{99, 0}, {499, 1}, {999, 2}}};
    for (auto [above, step] : kPlaySteps)
        if (c.g_ACH_Arcade_nPlayCount > above) achieve(3, step);
    c.g_ACH_nTotalScore += score;
    static constexpr std::array<std::pair<int, int>, 3> kTotalSteps{{{9999, 0}, {99999, 1}, {999999, 2}}};
    for (auto [above, step] : kTotalSteps)
        if (c.g_ACH_nTotalScore > above) achieve(11, step);
    pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last_A);
    pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest_A);
    c.g_n_Score_Last_A = score;
    c.Game_Save();
}

// ---- single ball ---------------------------------------------------------------

void vn_mode_singleplayer::Mode_SingleBall_CountDown() {
    auto& c = *core_;
    if (c.g_n_GameMode != 0 && c.g_n_GameMode != 100) return;
    int& step = c.g_nCountDownStage;
    const bool ladder = c.g_n_GameMode == 100;
    switch (step) {
    case 0: singleBallPrepare(); break;
    case 777:
        if (waited(1.5f)) {
            step = 1;
            c.g_f_Time = 0;
            sound(5);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: countDown(static_cast<int>(kShotClock)); break;
    case 6: singleBallStartPlay(); break;
    case 99: singleBallPlay(); break;
    case 290: timeUpWait(); break;
    case 300:
        if (waited(2.0f)) singleBallResults();
        break;
    case 310: resultsReturnTimer(ladder ? "3.20.1.1" : "3.0.1.1", ladder ? "3.20" : "3.0", true); break;
    default: break;
    }
    if (step == 99) singleBallShots();
}

void vn_mode_singleplayer::singleBallPrepare() {
    auto& c = *core_;
    ble_->SBuff_Reset();
    show(pgGame_tex_vibra, false);
    setTimer("03", "00");
    setProgress(1);
    pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    hoopTime(5);
    voice(14);
    showReady("READY", 160);
    c.g_f_Time = 0;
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
    c.g_nCountDownStage = 777;
}

void vn_mode_singleplayer::singleBallStartPlay() {
    auto& c = *core_;
    c.g_nCountDownStage = 99;
    c.gobj_panel_single_readysucess->SetActive(false);
    c.g_f_Time = 0;
    c.g_n_RunningCount = 0;
    ble_->g_b_Shot1_Hit = ble_->g_b_Shot2_Hit = false;
    ble_->g_b_Shot1_Vib = ble_->g_b_Shot2_Vib = false;
    musicGame();
    PlayVoice_Score_Reset();
    c.g_n_ach_single_10shot = 0;
    c.g_b_singleball_vibra = false;
    show(pgRes_img_reward, false);
    show(pgRes_btn_FB, false);
    show(pgRes_btn_TT, false);
}

void vn_mode_singleplayer::singleBallPlay() {
    auto& c = *core_;
    float& t = c.g_f_Time;
    // 1.
    std::string score = ThreeDigits(c.g_n_Score_Cur);
    if (pgGame_tex_score->text != score) pgGame_tex_score->text = score;
    c.g_f_Time_LDSB += frameStep();
    // 2. The shot clock's texts.
    const std::string seconds = TwoDigits(2 - WholeSeconds(t));
    if (auto h = HundredthsText(t))
        setTimer(seconds, *h);
    else if (pltimer_tex_time->text != seconds)
        pltimer_tex_time->text = seconds;
    // 3. The hoop shows 3 right after a basket, 2 in the first second, 1 after.
    const int hoopSeconds = static_cast<int>(2 - t) + 1;
    if (hoopSeconds != c.g_nBattleTimeLastSec) {
        c.g_nBattleTimeLastSec = hoopSeconds;
        hoopTime(hoopSeconds);
    }
    // 4.
    t += frameStep() * g_fPlaySpeedScale;
    setProgress(1 - t / kShotClock);
    // 5.
    if (t < kShotClock) return;
    voice(6);
    setTimer("00", "00");
    c.g_nCountDownStage = 290;
    c.gobj_panel_single_readysucess->SetActive(true);
    showReady("TIME'S UP", 110);
    t = 0;
    musicStop();
    sound(16);
    hoopTime(0);
}

void vn_mode_singleplayer::singleBallShots() {
    auto& c = *core_;
    float& t = c.g_f_Time;
    // 1. A made basket.
    if (ble_->g_b_Shot2_Hit) {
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
        PlayVoice_Score(c.g_n_Score_Cur, kShotClock - t);
        t = 0;
        if (!c.g_b_FirstSlumDrunk) {
            c.g_b_FirstSlumDrunk = true;
            voice(24);
        }
        if (c.g_n_Score_Cur >= 6 && c.g_n_Score_Cur % 10 == 0) {
            voice(c.g_n_Voice_SingleBallFlag == 0 ? 29 : 30);
            c.g_n_Voice_SingleBallFlag = c.g_n_Voice_SingleBallFlag == 0 ? 1 : 0;
        }
    }
    // 2. A rim or board hit: the ball is live, one more second on the clock.
    if (!c.g_b_singleball_vibra && (ble_->g_b_Shot1_Vib || ble_->g_b_Shot2_Vib)) {
        c.g_b_singleball_vibra = true;
        t -= 1.0f;
    }
    // 3. The rebound window: one second to put the ball in.
    if (c.g_b_singleball_vibra) {
        c.g_f_TimeVibra += frameStep();
        show(pgGame_tex_vibra, true);
        std::string text = RimTimeText(c.g_f_TimeVibra);
        if (pgGame_tex_vibra->text != text) pgGame_tex_vibra->text = text;
        if (c.g_f_TimeVibra >= 1.0f) {
            ble_->g_b_Shot1_Vib = ble_->g_b_Shot2_Vib = false;
            show(pgGame_tex_vibra, false);
            c.g_f_TimeVibra = 0;
            t = kShotClock;
        }
    }
}

void vn_mode_singleplayer::singleBallResults() {
    auto& c = *core_;
    const int score = c.g_n_Score_Cur;
    c.g_nCountDownStage = 310;
    c.g_f_Time = 0;
    c.g_f_TimeEndCount = 0;
    pgRes_tex_score->text = ThreeDigits(score);
    if (c.g_n_GameMode == 100) {
        c.g_str_Menu_Cur = "3.20.1.0";
        c.g_n_LD_Score = score;
        if (score < 1)
            pgRes_tex_ladderRank->text = "Fail";
        else
            c.SData_addChild(false, "Post_LDSB_AC", 0, 0, 0, "", "", "");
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
    static constexpr std::array<std::array<int, 3>, 5> kScoreSteps{
        {{5, 1, 3}, {10, 4, 0}, {30, 4, 1}, {50, 4, 2}, {100, 4, 3}}};
    for (auto [atLeast, t0, t1] : kScoreSteps)
        if (score >= atLeast) achieve(t0, t1);
    ++c.g_ACH_SingleBall_nPlayCount;
    static constexpr std::array<std::pair<int, int>, 3> kPlaySteps{{{100, 0}, {500, 1}, {1000, 2}}};
    for (auto [atLeast, step] : kPlaySteps)
        if (c.g_ACH_SingleBall_nPlayCount >= atLeast) achieve(5, step);
    pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Highest);
    pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Last);
    c.Game_Save();
    c.g_n_Score_Last = score;
}

// ---- training ------------------------------------------------------------------

void vn_mode_singleplayer::Mode_Training_CountDown() {
    auto& c = *core_;
    if (c.g_n_GameMode != 5 || c.g_lis_DAT_Training.empty()) return;
    c.g_n_TrainingLevel =
        std::clamp(c.g_n_TrainingLevel, 0, static_cast<int>(c.g_lis_DAT_Training.size()) - 1);
    const auto& level = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
    int& step = c.g_nCountDownStage;
    switch (step) {
    case 0: trainingPrepare(); break;
    case 777:
        if (waited(1.5f)) {
            step = 1;
            c.g_f_Time = 0;
            sound(5);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: countDown(level.nTimeCountDown); break;
    case 6: trainingStartPlay(); break;
    case 99: trainingPlay(); break;
    case 290:
        pgChallRes_tex_scoreB->text = ThreeDigits(c.g_n_AI_Score);
        step = 300;
        c.g_f_Time = 0;
        ble_->SBuff_Reset();
        break;
    case 300:
        if (waited(2.0f)) trainingResults();
        break;
    case 310: trainingReturn(); break;
    default: break;
    }
    if (step == 99) trainingShots();
}

void vn_mode_singleplayer::trainingPrepare() {
    auto& c = *core_;
    const auto& level = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
    ble_->SBuff_Reset();
    pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    pgChall_tex_nameB->text = "Coach";
    showPlayerPicture(pgChall_img_picA);
    pgChall_img_picB->texture.reset();
    pgChall_img_picB->sprite = "pic/top_userphoto_default";
    c.g_n_AI_Score = 0;
    pgChall_tex_levelTitle->text = "Level";
    setTimer(TwoDigits(level.nTimeCountDown), "00");
    setProgress(1);
    show(pgChall_tex_levelTitle, true);
    show(pgChall_tex_levelNum, true);
    pgChall_tex_levelNum->text = std::to_string(c.g_n_TrainingLevel + 1);
    pgChall_tex_scoreA->text = "000";
    pgChall_tex_scoreB->text = "000";
    showReady("READY", 160);
    hoopTime(5);
    voice(14);
    c.g_nCountDownStage = 777;
    c.g_f_Time = 0;
}

void vn_mode_singleplayer::trainingStartPlay() {
    auto& c = *core_;
    hoopTime(0);
    c.g_nCountDownStage = 99;
    c.gobj_panel_single_readysucess->SetActive(false);
    c.g_f_Time = 0;
    c.g_n_RunningCount = 0;
    ble_->g_b_Shot1_Hit = ble_->g_b_Shot2_Hit = false;
    musicGame();
    PlayVoice_Score_Reset();
    c.g_nCoachMissCount = 0;
    show(pgChall_tex_levelTitle, true);
    show(pgChall_tex_levelNum, true);
}

void vn_mode_singleplayer::trainingPlay() {
    auto& c = *core_;
    const auto& level = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
    const float T = static_cast<float>(level.nTimeCountDown);
    float& t = c.g_f_Time;
    std::string a = ThreeDigits(c.g_n_Score_Cur), b = ThreeDigits(c.g_n_AI_Score);
    if (pgChall_tex_scoreA->text != a) pgChall_tex_scoreA->text = a;
    if (pgChall_tex_scoreB->text != b) pgChall_tex_scoreB->text = b;
    std::string lv = std::to_string(c.g_n_TrainingLevel + 1);
    if (pgChall_tex_levelNum->text != lv) pgChall_tex_levelNum->text = lv;
    const std::string seconds = TwoDigits(level.nTimeCountDown - 1 - WholeSeconds(t));
    if (auto h = HundredthsText(t))
        setTimer(seconds, *h);
    else if (pltimer_tex_time->text != seconds)
        pltimer_tex_time->text = seconds;
    const int s = static_cast<int>(T - t);
    if (s != c.g_nBattleTimeLastSec) {
        c.g_nBattleTimeLastSec = s;
        hoopTime(s);
    }
    t += frameStep();
    setProgress(1 - t / T);
    if (t < T) return;
    voice(6);
    setTimer("00", "00");
    c.g_nCountDownStage = 290;
    c.gobj_panel_single_readysucess->SetActive(true);
    showReady("TIME'S UP", 110);
    t = 0;
    musicStop();
    sound(16);
}

void vn_mode_singleplayer::trainingShots() {
    auto& c = *core_;
    const auto& level = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
    const float T = static_cast<float>(level.nTimeCountDown);
    const float dt = frameStep();
    keepShootingVoice();
    if (ble_->g_b_Shot2_Hit) {
        sound(8);
        ble_->g_b_Shot1_Hit = ble_->g_b_Shot2_Hit = false;
        c.g_n_Score_Cur += 2;
        PlayVoice_Score(c.g_n_Score_Cur, T - c.g_f_Time);
        if (!c.g_b_FirstSlumDrunk) {
            c.g_b_FirstSlumDrunk = true;
            voice(24);
        }
        c.g_f_3sec_Countdown = 0;
        c.g_nBattleTimeLastSec = -1;
        hoopScore2(c.g_n_Score_Cur);
    }
    // The coach throws at the level's interval and makes half its throws,
    // never missing four in a row.
    c.g_f_Time2ThrowCPU += dt;
    if (c.g_f_Time2ThrowCPU > level.fTimeCPU) {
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
    const int own = c.g_n_Score_Cur, coach = c.g_n_AI_Score;
    if (own > coach) {
        pgChallRes_tex_result->text = "Pass";
        pgChallRes_tex_result->color = engine::Color::yellow();
        ACH_Trigger(pgChallRes_img_medal, pgChallRes_tex_medal, pgChallRes_btn_FB, pgChallRes_btn_TT, 13,
                    c.g_n_TrainingLevel, 1);
        if (c.g_n_TrainingLevel < 9) {
            ++c.g_n_TrainingLevel;
            auto& next = c.g_lis_DAT_Training[static_cast<size_t>(c.g_n_TrainingLevel)];
            next.nPass = 1;
            if (next.btn_trigger) next.btn_trigger->interactable = true;
        }
        c.SData_addChild(false, "Post_Training", 0, 0, 0, "", "", "");
    } else if (own == coach) {
        pgChallRes_tex_result->text = "Draw";
        pgChallRes_tex_result->color = engine::Color::gray();
    } else {
        pgChallRes_tex_result->text = "Fail";
        pgChallRes_tex_result->color = engine::Color::cyan();
    }
    c.g_nCountDownStage = 310;
    c.g_f_Time = 0;
    c.g_str_Menu_Cur = "3.0.2.0.0";
    pgChallRes_tex_scoreA->text = ThreeDigits(own);
    showPlayerPicture(pgChallRes_img_picA);
    pgChallRes_tex_scoreB->text = ThreeDigits(coach);
    pgChallRes_img_picB->texture.reset();
    pgChallRes_img_picB->sprite = "pic/top_userphoto_default";
    c.g_f_TimeEndCount = 0;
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

// ---- the training table ---------------------------------------------------------

std::string vn_mode_singleplayer::Get_Training_Pass() const {
    std::vector<int> passes;
    for (auto& l : core_->g_lis_DAT_Training)
        passes.push_back(l.nPass);
    return TrainingPassText(passes);
}

void vn_mode_singleplayer::Set_Training_Data(const std::string& sIn) {
    auto& table = core_->g_lis_DAT_Training;
    std::vector<int> passes;
    for (auto& l : table)
        passes.push_back(l.nPass);
    int pieces = ApplyTrainingPassText(sIn, passes);
    if (pieces == 0) return;
    engine().log().line("training data pieces " + std::to_string(pieces));
    for (size_t i = 0; i < table.size(); ++i)
        table[i].nPass = passes[i];
}
