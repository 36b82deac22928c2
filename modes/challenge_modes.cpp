// The challenge games: mode 30 records an arcade game as a challenge to
// another player; modes 3 and 300 play an arcade game on the challenge
// screen against a replayed record (answering a challenge, or challenging a
// ladder player); mode 500 plays single ball against a replayed ladder
// record. The opponent's running score is the roster's second slot, which
// the replay (ChallengeGames) fills and hoop display 1 mirrors.
#include "modes/challenge_modes.h"

#include "app/challenges/challenge_games.h"
#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/game_rules.h"
#include "modes/score_announcer.h"
#include "modes/shot_record.h"
#include "modes/show_widget.h"
#include "modes/vn_mode_singleplayer.h"
#include "multiplayer/net_core_work.h"
#include "server/server_client.h"

using namespace modes;

namespace {
constexpr float kReturnAfter = 30.0f;
constexpr float kBasketGap = 0.5f; // a basket this soon after the last one is ignored
constexpr int kSettleFrames = 10;  // baskets in the first frames of play are ignored
constexpr float kShotClock = 3.0f;
constexpr float kReboundWindow = 1.0f;
constexpr const char* kDefaultPicture = "pic/top_userphoto_default";

void clearBaskets(vn_ble_core& ble) { ble.g_b_Shot1_Hit = ble.g_b_Shot2_Hit = false; }
void clearRimHits(vn_ble_core& ble) { ble.g_b_Shot1_Vib = ble.g_b_Shot2_Vib = false; }

void showOpponentPicture(vn_core& c, engine::Image* img) {
    if (!img) return;
    img->texture = c.g_spr_OfflineChallenge_B_Sprite;
    img->sprite = kDefaultPicture;
}

void hide(std::initializer_list<engine::Widget*> widgets) {
    for (engine::Widget* w : widgets)
        show(w, false);
}

// The result of a finished game for the one side: "lose", "draw" or "win".
const char* outcome(int own, int other) { return own < other ? "lose" : own == other ? "draw" : "win"; }
} // namespace

// ---- the routines of the late-work driver ----------------------------------------

void vn_mode_singleplayer::Mode_Offline_ChallengeTo_CountDown() {
    if (core_->g_n_GameMode != 30 || engine().time().timeScale == 0) return;
    runSteps(challengeTo_);
}

void vn_mode_singleplayer::Mode_Challenge_Offline_CountDown() {
    if (core_->g_n_GameMode != 3 && core_->g_n_GameMode != 300) return;
    if (engine().time().timeScale == 0) return;
    runSteps(offlineChallenge_);
}

void vn_mode_singleplayer::Mode_ladder_singleball_challTo_CountDown() {
    if (core_->g_n_GameMode != 500) return;
    runSteps(ladderSingleBallChallenge_);
}

// ---- screens -------------------------------------------------------------------

void vn_mode_singleplayer::setUpChallenge(const std::string& id) {
    auto& c = *core_;
    if (id == "3.2.0") {
        setUpArcadeGame(false);
        c.plbtn_tex_title->text = "Offline Mode";
    } else if (id == "3.2.0.0") {
        setUpArcadeResults(false, false);
        c.plbtn_tex_title->text = "Offline Mode";
        show(pgRes_tex_ladderRank, false);
    } else if (id == "3.2.1" || id == "3.20.2.0" || id == "3.20.2.1") {
        c.gobj_panel_chall_p2p->SetActive(true);
        c.gobj_panel_chall_p2p_result->SetActive(false);
        c.gobj_panel_panel_timer->SetActive(true);
        c.gobj_panel_single_readysucess->SetActive(true);
        show(c.plbtn_btn_return, false);
        show(c.plbtn_btn_pause, true);
        c.plbtn_btn_pause->interactable = true;
    } else if (id == "3.2.1.0" || id == "3.20.2.0.0" || id == "3.20.2.1.0") {
        c.gobj_panel_chall_p2p->SetActive(true);
        c.gobj_panel_chall_p2p_result->SetActive(true);
        show(c.plbtn_btn_return, true);
        show(c.plbtn_btn_pause, false);
    }
}

// ---- mode 30: the challenge-to game -------------------------------------------

int ChallengeToMode::hoopTimeAtPlay() const { return static_cast<int>(sp_.g_fTime_Arcade); }

void ChallengeToMode::prepare() {
    auto& c = *sp_.core_;
    const int stage = c.g_n_ArcadeStage;
    sp_.pgGame_tex_stageTitle->text = "Stage";
    sp_.pgGame_tex_stageNum->text = std::to_string(stage);
    sp_.pgGame_tex_score->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.pgGame_tex_best->text = ThreeDigits(c.g_n_Score_Challenge_Highest);
    sp_.pgGame_tex_last->text = ThreeDigits(c.g_n_Score_Challenge_Last);
    sp_.pgGame_tex_username->text = c.g_str_Username + "\nWorld Ranking: " + std::to_string(c.g_n_WorldRank);
    show(sp_.pgGame_tex_vibra, false);
    sp_.showPlayerPicture(sp_.pgGame_img_userpic);
    sp_.voice(9 + stage);
    sp_.showReadyScreen(TwoDigits(static_cast<int>(sp_.g_fTime_Arcade)));
}

void ChallengeToMode::startPlay() { sp_.startPlay(); }

void ChallengeToMode::play() {
    auto& c = *sp_.core_;
    const float T = sp_.g_fTime_Arcade;
    float& t = c.g_f_Time;
    sp_.setText(sp_.pgGame_tex_score, ThreeDigits(c.g_n_Score_Cur));
    sp_.showPlayClock(static_cast<int>(T) - 1 - WholeSeconds(t), t);
    sp_.hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += sp_.frameStep();
    sp_.setProgress(1 - t / T);
    if (!c.g_b_Last15sec && t > 0.75f * T) {
        c.g_b_Last15sec = true;
        sp_.voice(0);
    }
    if (t < T) return;
    if (ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur)) {
        ++c.g_n_ArcadeStage;
        c.g_b_Last15sec = false;
        c.g_f_Time = 0;
        c.g_nCountDownStage = play_step::kStageStartsOver;
        c.gobj_panel_single_readysucess->SetActive(true);
        sp_.setTimer(TwoDigits(static_cast<int>(T)), "00");
        sp_.setProgress(1);
        sp_.hoopClear();
        return;
    }
    // Time is up: no call, straight to the results.
    sp_.setTimer("00", "00");
    c.g_nCountDownStage = play_step::kResults;
    c.gobj_panel_single_readysucess->SetActive(true);
    sp_.showReady("TIME'S UP", 110);
    c.g_f_Time = 0;
    sp_.musicStop();
    sp_.sound(16);
}

bool ChallengeToMode::scoreBasket(vn_mode_singleplayer& sp, std::string& record) {
    auto& c = *sp.core_;
    auto& ble = *sp.ble_;
    if (!ble.g_b_Shot2_Hit) return false;
    const float T = sp.g_fTime_Arcade, t = c.g_f_Time;
    sp.sound(8);
    c.g_fTimeAvoid = 0;
    clearBaskets(ble);
    const int p = ArcadeShotPoints(t, T);
    c.g_n_Score_Cur += p;
    std::string entry;
    AppendShotEntry(entry, c.g_n_ArcadeStage, t, p);
    record += entry;
    sp.engine().log().line(entry);
    sp.PlayVoice_Score(c.g_n_Score_Cur, T - t);
    return true;
}

void ChallengeToMode::shots() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    c.g_fTimeAvoid += sp_.frameStep();
    if (c.g_fTimeAvoid <= kBasketGap) clearBaskets(ble);
    sp_.keepShootingVoice();
    if (scoreBasket(sp_, c.g_str_BestACProcess)) sp_.afterBasket();
    clearRimHits(ble);
}

void ChallengeToMode::results() {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur;
    sp_.ble_->SBuff_Reset();
    sp_.voice(8);
    c.g_nCountDownStage = play_step::kResultsReturn;
    c.g_str_Menu_Cur = "3.2.0.0";
    c.SData_addChild(false, "Post_Offline_Start", 0, 0, 0, "", "", "");
    const std::string& nameB = c.g_str_OfflineChallenge_B_Name;
    c.SData_addChild(false, "Post_Msg2Other", 0, 0, 0, c.g_str_OfflineChallenge_B_GID,
                     c.g_str_Username + " is challenging you (" + nameB + ").", c.g_str_GID,
                     "You are challenging (" + nameB + ").");
    ++c.g_ACH_Challenge_nPlayCount;
    hide({sp_.pgRes_img_reward, sp_.pgRes_btn_FB, sp_.pgRes_btn_TT, sp_.pgRes_tex_reward});
    if (score > c.g_n_Score_Challenge_Highest) c.g_n_Score_Challenge_Highest = score;
    sp_.pgGame_tex_score->text = ThreeDigits(score);
    sp_.pgRes_tex_score->text = ThreeDigits(score);
    sp_.pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Challenge_Highest);
    sp_.pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Challenge_Last);
    c.g_f_TimeEndCount = 0;
    c.g_f_Time = 0;
    c.Game_Save();
    c.g_n_Score_Challenge_Last = score;
    c.SData_addChild(false, "Post_Score", c.g_n_Score_Challenge_Last, c.g_n_Score_Challenge_Highest, 0, "CH",
                     "", "");
}

void ChallengeToMode::resultsReturn() {
    auto& c = *sp_.core_;
    if (c.gobj_panel_offline->shown()) {
        // The player went back to the challenge list already.
        c.g_nCountDownStage = play_step::kResultsLeft;
        sp_.hoopClear();
        return;
    }
    c.g_f_TimeEndCount += sp_.frameStep();
    if (c.g_f_TimeEndCount <= kReturnAfter) return;
    c.g_nCountDownStage = play_step::kResultsLeft;
    sp_.hoopClear();
    c.gobj_panel_single_result->SetActive(false);
    c.gobj_panel_panel_mode->SetActive(true);
    c.gobj_panel_panel_picture_rank->SetActive(false);
    c.gobj_panel_offline->SetActive(true);
    c.plbtn_btn_return->SetActive(true);
    sp_.musicMenu();
    c.g_str_Menu_Cur = "3.2";
}

// ---- modes 3 and 300: against a replayed arcade record ---------------------------

int OfflineChallengeMode::hoopTimeAtPlay() const { return static_cast<int>(sp_.g_fTime_Arcade); }

void OfflineChallengeMode::prepare() {
    auto& c = *sp_.core_;
    const int stage = c.g_n_ArcadeStage;
    sp_.showPlayerPicture(sp_.pgChall_img_picA);
    showOpponentPicture(c, sp_.pgChall_img_picB);
    sp_.pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    sp_.pgChall_tex_levelTitle->text = "Stage";
    show(sp_.pgChall_tex_levelTitle, true);
    show(sp_.pgChall_tex_levelNum, true);
    sp_.pgChall_tex_levelNum->text = std::to_string(stage);
    sp_.pgChall_tex_scoreA->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.pgChall_tex_scoreB->text = ThreeDigits(c.challenges().opponentScore());
    sp_.showReadyScreen(TwoDigits(static_cast<int>(sp_.g_fTime_Arcade)));
    sp_.voice(9 + stage);
}

void OfflineChallengeMode::startPlay() {
    sp_.startPlay();
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
    show(sp_.pgChall_tex_levelTitle, true);
    show(sp_.pgChall_tex_levelNum, true);
}

void OfflineChallengeMode::play() {
    auto& c = *sp_.core_;
    const float T = sp_.g_fTime_Arcade;
    float& t = c.g_f_Time;
    sp_.setText(sp_.pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    sp_.setText(sp_.pgChall_tex_scoreB, ThreeDigits(c.challenges().opponentScore()));
    sp_.setText(sp_.pgChall_tex_levelNum, std::to_string(c.g_n_ArcadeStage));
    sp_.showPlayClock(static_cast<int>(T) - 1 - WholeSeconds(t), t);
    sp_.hoopSecondsWhenChanged(static_cast<int>(T - t));
    t += sp_.frameStep() * sp_.g_fPlaySpeedScale;
    sp_.setProgress(1 - t / T);
    if (!c.g_b_Last15sec && t > 0.75f * T) {
        c.g_b_Last15sec = true;
        sp_.voice(0);
    }
    if (t < T) return;
    // Only the player's own target decides whether the game goes on.
    if (!ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur)) {
        sp_.timeUp();
        return;
    }
    ++c.g_n_ArcadeStage;
    c.g_b_Last15sec = false;
    c.g_f_Time = 0;
    c.g_nCountDownStage = play_step::kStageStartsOver;
    sp_.setTimer(TwoDigits(static_cast<int>(T)), "00");
    c.gobj_panel_single_readysucess->SetActive(true);
}

void OfflineChallengeMode::shots() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    c.challenges().BestACProcess_Play();
    // A basket within the first ten frames of play is ignored.
    if (++c.g_n_RunningCount <= kSettleFrames) clearBaskets(ble);
    c.g_fTimeAvoid += sp_.frameStep();
    if (c.g_fTimeAvoid <= kBasketGap) clearBaskets(ble);
    sp_.keepShootingVoice();
    if (ChallengeToMode::scoreBasket(sp_, c.g_str_LadderChallengeProcess)) {
        c.announcer().PlayVoice_Multi_Beyond(c.g_n_Score_Cur, c.challenges().opponentScore());
        sp_.afterBasket();
    }
    clearRimHits(ble);
}

// Step 290, without a wait: the opponent's score and the pictures go to the
// results; an answered challenge is posted.
void OfflineChallengeMode::timeUpWait() {
    auto& c = *sp_.core_;
    const int opponent = c.challenges().opponentScore();
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(opponent);
    if (c.g_n_GameMode == 3)
        c.SData_addChild(false, "Post_Offline_End", c.g_n_Score_Cur, 0, 0, c.g_str_OfflineChallenge_B_Info,
                         "", "");
    sp_.showPlayerPicture(sp_.pgChallRes_img_picA);
    showOpponentPicture(c, sp_.pgChallRes_img_picB);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    sp_.ble_->SBuff_Reset();
    c.g_nCountDownStage = play_step::kResults;
    c.g_f_Time = 0;
    if (auto* r = sp_.engine().component<NetCoreWork>()) {
        r->g_lis_RoomMemeber[0].nStatus = r->g_lis_RoomMemeber[1].nStatus = 0;
        r->g_n_Stage = 1;
        r->g_b_ReqUpdate = true;
    }
}

void OfflineChallengeMode::results() {
    if (sp_.core_->g_n_GameMode == 300)
        ladderResults("Post_LDAC_AC_ChallengeTo");
    else
        answerResults();
}

void OfflineChallengeMode::ladderResults(const char* post) {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur, opponent = c.challenges().opponentScore();
    c.g_str_Menu_Cur = "3.20.2.0.0";
    sp_.voice(8);
    sp_.pgChallRes_tex_result->text = "Fail";
    if (opponent < score) {
        c.SData_addChild(false, post, 0, 0, 0, "", "", "");
        sp_.pgChallRes_tex_result->text = "Win";
        sp_.engine().log().line("win ........");
    }
    show(sp_.pgChallRes_tex_result, true);
    c.g_nCountDownStage = play_step::kResultsReturn;
    c.g_f_TimeEndCount = 0;
    sp_.pgChallRes_tex_scoreA->text = ThreeDigits(score);
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(opponent);
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_ach, sp_.pgChallRes_tex_medal,
          sp_.pgChallRes_btn_reChall, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT, sp_.pgChallRes_btn_Ach});
}

void OfflineChallengeMode::answerResults() {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur, opponent = c.challenges().opponentScore();
    c.g_str_Menu_Cur = "3.2.1.0";
    sp_.voice(8);
    c.g_nCountDownStage = play_step::kResultsReturn;
    sp_.pgChallRes_tex_scoreA->text = ThreeDigits(score);
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(opponent);
    sp_.engine().log().line(" aceept challenge  " + std::to_string(opponent) + " : " + std::to_string(score));
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
    if (score > opponent) {
        ++c.g_ACH_Challenge_nWinCount;
        sp_.ACH_Trigger(sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB,
                        sp_.pgChallRes_btn_TT, 1, 4, 1);
        sp_.engine().log().line(" win ");
    } else {
        sp_.engine().log().line(" lose ");
    }
    const std::string& nameB = c.g_str_OfflineChallenge_B_Name;
    const std::string tally = " (" + std::to_string(opponent) + " : " + std::to_string(score) + ").";
    c.SData_addChild(
        false, "Post_Msg2Other", 0, 0, 0, c.g_str_OfflineChallenge_B_GID,
        "Your challenge (" + nameB + ") to " + c.g_str_Username + " is " + outcome(opponent, score) + tally,
        c.g_str_GID, "(" + nameB + " challenge)  You are " + outcome(score, opponent) + "." + tally);
    const int wins = c.g_ACH_Challenge_nWinCount;
    sp_.achieveMilestones(wins, {{50, 0}, {100, 1}, {500, 2}}, 8);
    c.g_f_TimeEndCount = 0;
    if (auto* r = sp_.engine().component<NetCoreWork>()) r->g_b_ReqUpdate = true;
    show(sp_.pgChallRes_tex_ach, true);
    show(sp_.pgChallRes_btn_Ach, true);
    show(sp_.pgChallRes_tex_result, false);
    if (score > c.g_n_Score_Challenge_Highest) c.g_n_Score_Challenge_Highest = score;
    c.g_n_Score_Challenge_Last = score;
    c.SData_addChild(false, "Post_Score", c.g_n_Score_Challenge_Last, c.g_n_Score_Challenge_Highest, 0, "CH",
                     "", "");
}

// Step 310 of modes 3, 300 and 500: 30 s on the results, then back to where
// the challenge started: the offline challenge list (3) or the ladder
// standings with a fresh ranking (300, 500).
void OfflineChallengeMode::resultsReturn() {
    auto& c = *sp_.core_;
    const bool ladder = c.g_n_GameMode == 300 || c.g_n_GameMode == 500;
    const bool resultsShown = c.gobj_panel_chall_p2p_result->shown();
    if (resultsShown) {
        c.g_f_TimeEndCount += sp_.frameStep();
        if (c.g_f_TimeEndCount <= kReturnAfter) return;
    }
    c.g_nCountDownStage = play_step::kResultsLeft;
    sp_.hoopClear();
    if (c.g_n_GameMode == 500) {
        show(sp_.pgChall_tex_levelTitle, true);
        show(sp_.pgChall_tex_levelNum, true);
    }
    if (resultsShown) {
        c.gobj_panel_chall_p2p_result->SetActive(false);
        c.gobj_panel_chall_p2p->SetActive(false);
        c.gobj_panel_panel_mode->SetActive(true);
        c.gobj_panel_panel_picture_rank->SetActive(false);
        c.plbtn_btn_return->SetActive(true);
        sp_.engine().log().line("===========");
        sp_.musicMenu();
        if (ladder) {
            c.gobj_panel_rankingLadder->SetActive(true);
            c.plmode_img_mode->sprite = "mode/top_ranking_ladder";
            c.g_str_Menu_Cur = "3.20.2";
            sp_.engine().StartCoroutine(
                c.server().Get_Rank_Ladder(c.g_n_GameMode == 500 ? "SINGLEBALL" : "ARCADE"));
        } else {
            c.gobj_panel_offline->SetActive(true);
            c.plmode_img_mode->sprite = "mode/top_offlinechallenge";
            c.g_str_Menu_Cur = "3.2";
        }
    }
    if (c.g_n_ChallengeMode == 2) {
        c.g_lis_DatPerson_World.clear();
        if (c.g_n_GameMode == 3) c.SData_addChild(false, "Get_Challenge_Info", 0, 0, 0, "", "", "");
    }
}

// ---- mode 500: single ball against a replayed ladder record ---------------------

void LadderSingleBallChallengeMode::prepare() {
    auto& c = *sp_.core_;
    sp_.showPlayerPicture(sp_.pgChall_img_picA);
    showOpponentPicture(c, sp_.pgChall_img_picB);
    sp_.pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    show(sp_.pgChall_tex_levelTitle, false);
    show(sp_.pgChall_tex_levelNum, false);
    sp_.pgChall_tex_scoreA->text = ThreeDigits(c.g_n_Score_Cur);
    sp_.pgChall_tex_scoreB->text = ThreeDigits(c.challenges().opponentScore());
    sp_.showReadyScreen("03");
    sp_.voice(9 + c.g_n_ArcadeStage);
}

void LadderSingleBallChallengeMode::startPlay() {
    auto& c = *sp_.core_;
    sp_.startPlay();
    clearRimHits(*sp_.ble_);
    c.g_n_ach_single_10shot = 0;
    c.g_b_singleball_vibra = false;
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
}

void LadderSingleBallChallengeMode::play() {
    auto& c = *sp_.core_;
    float& t = c.g_f_Time;
    sp_.setText(sp_.pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    sp_.setText(sp_.pgChall_tex_scoreB, ThreeDigits(c.challenges().opponentScore()));
    c.g_f_Time_LDSB += sp_.frameStep();
    sp_.showPlayClock(2 - WholeSeconds(t), t);
    sp_.hoopSecondsWhenChanged(static_cast<int>(2 - t) + 1);
    t += sp_.frameStep() * sp_.g_fPlaySpeedScale;
    sp_.setProgress(1 - t / kShotClock);
    if (t < kShotClock) return;
    sp_.timeUp();
    sp_.hoopTime(0);
}

void LadderSingleBallChallengeMode::shots() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    c.challenges().BestACProcess_Play_LDSB();
    if (ble.g_b_Shot2_Hit) basket();
    if (!c.g_b_singleball_vibra && (ble.g_b_Shot1_Vib || ble.g_b_Shot2_Vib)) {
        c.g_b_singleball_vibra = true;
        c.g_f_Time -= 1.0f;
    }
    if (c.g_b_singleball_vibra) rebound();
}

void LadderSingleBallChallengeMode::basket() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    if (CountCleanBasket(c.g_b_singleball_vibra, c.g_n_ach_single_10shot)) sp_.achieve(14, 2);
    c.g_b_singleball_vibra = false;
    c.g_f_TimeVibra = 0;
    sp_.sound(8);
    clearRimHits(ble);
    show(sp_.pgGame_tex_vibra, false);
    c.g_fTimeAvoid = 0;
    clearBaskets(ble);
    c.g_nBattleTimeLastSec = -1;
    ++c.g_n_Score_Cur;
    std::string entry;
    AppendShotEntry(entry, 0, c.g_f_Time_LDSB, 1);
    c.g_str_LadderChallengeProcess += entry;
    sp_.engine().log().line(entry);
    sp_.hoopScore2(c.g_n_Score_Cur);
    c.g_f_Time = 0;
    sp_.PlayVoice_Score(c.g_n_Score_Cur, kShotClock);
    sp_.firstBasketVoice();
    if (c.g_n_Score_Cur >= 6 && c.g_n_Score_Cur % 10 == 0) {
        sp_.voice(c.g_n_Voice_SingleBallFlag == 0 ? 29 : 30);
        c.g_n_Voice_SingleBallFlag = c.g_n_Voice_SingleBallFlag == 0 ? 1 : 0;
    }
}

void LadderSingleBallChallengeMode::rebound() {
    auto& c = *sp_.core_;
    c.g_f_TimeVibra += sp_.frameStep();
    if (c.g_f_TimeVibra < kReboundWindow) return;
    clearRimHits(*sp_.ble_);
    c.g_f_TimeVibra = 0;
    c.g_f_Time = kShotClock;
}

void LadderSingleBallChallengeMode::timeUpWait() {
    auto& c = *sp_.core_;
    if (!sp_.waited(1.5f)) return;
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(c.challenges().opponentScore());
    sp_.showPlayerPicture(sp_.pgChallRes_img_picA);
    showOpponentPicture(c, sp_.pgChallRes_img_picB);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    sp_.ble_->SBuff_Reset();
    c.g_nCountDownStage = play_step::kResults;
    c.g_f_Time = 0;
    if (auto* r = sp_.engine().component<NetCoreWork>()) {
        r->g_lis_RoomMemeber[0].nStatus = r->g_lis_RoomMemeber[1].nStatus = 0;
        r->g_n_Stage = 1;
        r->g_b_ReqUpdate = true;
    }
}

void LadderSingleBallChallengeMode::results() {
    sp_.offlineChallenge_.ladderResults("Post_LDSB_ChallengeTo");
}

void LadderSingleBallChallengeMode::resultsReturn() { sp_.offlineChallenge_.resultsReturn(); }
