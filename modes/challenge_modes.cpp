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
using play_step::ResultsWait;

namespace {
constexpr float kBasketGap = 0.5f; // a basket this soon after the last one is ignored
constexpr int kSettleFrames = 10;  // baskets in the first frames of play are ignored
constexpr const char* kDefaultPicture = "pic/top_userphoto_default";

// Both flags go together, so a dropped basket leaves no half-finished hit behind for scoreBasket
// to find.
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
    // Mode 30 has its own step object, and a time scale of 0 holds it on its current step.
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
    // Menu ids pick the panels: one group for the recorded game, one for its results, and two for
    // the two-player screen in play and at its results. An id outside these changes nothing.
    auto& c = *core_;
    if (id == "3.2.0") {
        setUpArcadeGame(false);
        c.plbtn_tex_title->text = "Offline Mode";
    } else if (id == "3.2.0.0") {
        setUpArcadeResults(false, false);
        c.plbtn_tex_title->text = "Offline Mode";
        show(pgRes_tex_ladderRank, false);
    } else if (id == "3.2.1" || id == "3.20.2.0" || id == "3.20.2.1") {
        // All three challenge screens share one panel, so the result panel must be switched off
        // here in case an earlier game left it on.
        c.gobj_panel_chall_p2p->SetActive(true);
        c.gobj_panel_chall_p2p_result->SetActive(false);
        c.gobj_panel_panel_timer->SetActive(true);
        c.gobj_panel_single_readysucess->SetActive(true);
        show(c.plbtn_btn_return, false);
        show(c.plbtn_btn_pause, true);
        c.plbtn_btn_pause->interactable = true;
    } else if (id == "3.2.1.0" || id == "3.20.2.0.0" || id == "3.20.2.1.0") {
        // The results lie on top of the play panel, which stays active. Return and pause swap
        // places, since there is nothing left to pause.
        c.gobj_panel_chall_p2p->SetActive(true);
        c.gobj_panel_chall_p2p_result->SetActive(true);
        show(c.plbtn_btn_return, true);
        show(c.plbtn_btn_pause, false);
    }
}

// ---- mode 30: the challenge-to game -------------------------------------------

void ChallengeToMode::prepare() {
    auto& c = *sp_.core_;
    sp_.pgGame_tex_username->text = c.g_str_Username + "\nWorld Ranking: " + std::to_string(c.g_n_WorldRank);
    sp_.showPlayerPicture(sp_.pgGame_img_userpic);
    // This game keeps its own best and last scores, apart from the arcade game's. Unlike
    // ArcadeMode::prepare, nothing is sent to the hoop displays here.
    prepareGameScreen(c.g_n_Score_Challenge_Highest, c.g_n_Score_Challenge_Last);
}

// Goes straight to the common start and passes over ArcadeMode's, whose achievement windows are
// not used by the shots of this mode.
void ChallengeToMode::startPlay() { sp_.startPlay(); }

void ChallengeToMode::play() {
    auto& c = *sp_.core_;
    sp_.setText(sp_.pgGame_tex_score, ThreeDigits(c.g_n_Score_Cur));
    if (!runClock(1.0f)) return; // this clock does not take the play speed factor
    if (ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur)) {
        // No opponent's score is on the hoop in this mode, so its displays can be cleared along
        // with the bar.
        passStage(true);
        return;
    }
    // Time is up: no call, straight to the results.
    sp_.showTimeUp();
    // Setting the results step directly passes over the time-up wait that the other challenge
    // modes use.
    c.g_nCountDownStage = play_step::kResults;
}

void ChallengeToMode::shots() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    c.g_fTimeAvoid += sp_.frameStep();
    // The gap runs from the last counted basket, where scoreBasket sets the time to 0. With a
    // basket counted at 0 s, one at 0.3 s is dropped here before it can score, and one at 0.6 s
    // counts. This test must stay ahead of scoreBasket.
    if (c.g_fTimeAvoid <= kBasketGap) clearBaskets(ble);
    sp_.keepShootingVoice();
    // The basket goes in at its plain value, and its record entry is also written to the log.
    if (scoreBasket(c.g_str_BestACProcess, 1, true)) sp_.afterBasket();
    clearRimHits(ble);
}

void ChallengeToMode::results() {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur;
    sp_.ble_->SBuff_Reset();
    sp_.voice(8);
    // The step moves on at once, so these results, with their posts and counts, are handled a
    // single time.
    c.g_nCountDownStage = play_step::kResultsReturn;
    c.g_str_Menu_Cur = "3.2.0.0";
    c.SData_addChild(false, "Post_Offline_Start", 0, 0, 0, "", "", "");
    const std::string& nameB = c.g_str_OfflineChallenge_B_Name;
    // One entry carries both messages: the opponent's id with the text for them, then the player's
    // own id with the text for the player.
    c.SData_addChild(false, "Post_Msg2Other", 0, 0, 0, c.g_str_OfflineChallenge_B_GID,
                     c.g_str_Username + " is challenging you (" + nameB + ").", c.g_str_GID,
                     "You are challenging (" + nameB + ").");
    ++c.g_ACH_Challenge_nPlayCount;
    hide({sp_.pgRes_img_reward, sp_.pgRes_btn_FB, sp_.pgRes_btn_TT, sp_.pgRes_tex_reward});
    // The best score is raised before the texts are filled, so a new best is already shown on this
    // screen. The last score is shown first and replaced further down.
    if (score > c.g_n_Score_Challenge_Highest) c.g_n_Score_Challenge_Highest = score;
    sp_.pgGame_tex_score->text = ThreeDigits(score);
    sp_.pgRes_tex_score->text = ThreeDigits(score);
    sp_.pgRes_tex_best->text = ThreeDigits(c.g_n_Score_Challenge_Highest);
    sp_.pgRes_tex_last->text = ThreeDigits(c.g_n_Score_Challenge_Last);
    c.g_f_TimeEndCount = 0;
    c.g_f_Time = 0;
    c.Game_Save();
    c.g_n_Score_Challenge_Last = score;
    // Posted only after both fields hold their new values, since the post sends the fields and not
    // the local score.
    c.SData_addChild(false, "Post_Score", c.g_n_Score_Challenge_Last, c.g_n_Score_Challenge_Highest, 0, "CH",
                     "", "");
}

void ChallengeToMode::resultsReturn() {
    // The wait counts as still on the results for as long as the offline panel is hidden. Both a
    // running wait and a player who has left end the routine without touching the panels.
    auto& c = *sp_.core_;
    // Back at the challenge list already, the player left the results.
    if (sp_.resultsWait(!c.gobj_panel_offline->shown()) != ResultsWait::TimedOut) return;
    c.gobj_panel_single_result->SetActive(false);
    c.gobj_panel_panel_mode->SetActive(true);
    c.gobj_panel_panel_picture_rank->SetActive(false);
    c.gobj_panel_offline->SetActive(true);
    c.plbtn_btn_return->SetActive(true);
    sp_.musicMenu();
    c.g_str_Menu_Cur = "3.2";
}

// ---- modes 3 and 300: against a replayed arcade record ---------------------------

void OfflineChallengeMode::prepare() { prepareScreen(true); }

void OfflineChallengeMode::prepareScreen(bool arcade) {
    // Shared by the arcade challenges and the single-ball one. With `arcade` false the stage texts
    // are hidden and the ready clock reads "03" instead of the full stage time.
    auto& c = *sp_.core_;
    const int stage = c.g_n_ArcadeStage;
    sp_.showPlayerPicture(sp_.pgChall_img_picA);
    showOpponentPicture(c, sp_.pgChall_img_picB);
    sp_.pgChall_tex_nameA->text = ShortenName(c.g_str_Username, 6);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    if (arcade) {
        sp_.pgChall_tex_levelTitle->text = "Stage";
        sp_.pgChall_tex_levelNum->text = std::to_string(stage);
    }
    show(sp_.pgChall_tex_levelTitle, arcade);
    show(sp_.pgChall_tex_levelNum, arcade);
    sp_.pgChall_tex_scoreA->text = ThreeDigits(c.g_n_Score_Cur);
    // The replay's score is read through challenges(), so the screen starts from whatever the
    // replay holds and not from an assumed zero.
    sp_.pgChall_tex_scoreB->text = ThreeDigits(c.challenges().opponentScore());
    sp_.showReadyScreen(arcade ? TwoDigits(static_cast<int>(sp_.g_fTime_Arcade)) : "03");
    sp_.voice(9 + stage);
}

void OfflineChallengeMode::startPlay() {
    sp_.startPlay();
    // The medal and share widgets are hidden at the start of play, so those of an earlier game
    // cannot show up with this one's results.
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
    show(sp_.pgChall_tex_levelTitle, true);
    show(sp_.pgChall_tex_levelNum, true);
}

void OfflineChallengeMode::play() {
    auto& c = *sp_.core_;
    sp_.setText(sp_.pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    sp_.setText(sp_.pgChall_tex_scoreB, ThreeDigits(c.challenges().opponentScore()));
    sp_.setText(sp_.pgChall_tex_levelNum, std::to_string(c.g_n_ArcadeStage));
    if (!runClock(sp_.g_fPlaySpeedScale)) return;
    // Only the player's own target decides whether the game goes on.
    if (ArcadeStagePassed(c.g_n_ArcadeStage, c.g_n_Score_Cur))
        passStage(false);
    else
        sp_.timeUp();
}

void OfflineChallengeMode::shots() {
    auto& c = *sp_.core_;
    auto& ble = *sp_.ble_;
    // The replay moves on before the player's own basket is handled, so the lead test below
    // compares against the opponent's score of this same frame.
    c.challenges().BestACProcess_Play();
    // A basket within the first ten frames of play is ignored.
    if (++c.g_n_RunningCount <= kSettleFrames) clearBaskets(ble);
    c.g_fTimeAvoid += sp_.frameStep();
    if (c.g_fTimeAvoid <= kBasketGap) clearBaskets(ble);
    sp_.keepShootingVoice();
    if (scoreBasket(c.g_str_LadderChallengeProcess, 1, true)) {
        // Tested only after the player's own basket, with the new score. It comes after
        // scoreBasket's score call, so a lead voice asked for here takes the place of a milestone
        // voice in the one-slot request.
        c.announcer().PlayVoice_Multi_Beyond(c.g_n_Score_Cur, c.challenges().opponentScore());
        sp_.afterBasket();
    }
    clearRimHits(ble);
}

// Step 290, without a wait: the opponent's score and the pictures go to the
// results; an answered challenge is posted.
void OfflineChallengeMode::timeUpWait() {
    // Mode 500 also ends up here through its own wait, so whatever belongs to one mode alone has
    // to test the game mode.
    auto& c = *sp_.core_;
    const int opponent = c.challenges().opponentScore();
    sp_.pgChallRes_tex_scoreB->text = ThreeDigits(opponent);
    // Only an answered challenge is posted at this point. The ladder modes post from
    // ladderResults, and only when the game was won.
    if (c.g_n_GameMode == 3)
        c.SData_addChild(false, "Post_Offline_End", c.g_n_Score_Cur, 0, 0, c.g_str_OfflineChallenge_B_Info,
                         "", "");
    sp_.showPlayerPicture(sp_.pgChallRes_img_picA);
    showOpponentPicture(c, sp_.pgChallRes_img_picB);
    sp_.pgChall_tex_nameB->text = ShortenName(c.g_str_OfflineChallenge_B_Name, 6);
    sp_.ble_->SBuff_Reset();
    c.g_nCountDownStage = play_step::kResults;
    c.g_f_Time = 0;
    // The component may be absent, and then the room is left alone. When it is there, its roster
    // must already hold two members, as both slots are written by index.
    if (auto* r = sp_.engine().component<NetCoreWork>()) {
        r->g_lis_RoomMemeber[0].nStatus = r->g_lis_RoomMemeber[1].nStatus = 0;
        r->g_n_Stage = 1;
        r->g_b_ReqUpdate = true;
    }
}

void OfflineChallengeMode::results() {
    // Mode 300 challenges a ladder player and reports a plain win or fail. Mode 3 answers another
    // player's challenge, so both sides get a message.
    if (sp_.core_->g_n_GameMode == 300)
        ladderResults("3.20.2.0.0", "Post_LDAC_AC_ChallengeTo");
    else
        answerResults();
}

// The menu id and the post name are passed in so that the single-ball challenge can use the same
// results with its own ladder.
void OfflineChallengeMode::ladderResults(const char* menu, const char* post) {
    auto& c = *sp_.core_;
    const int score = c.g_n_Score_Cur, opponent = c.challenges().opponentScore();
    c.g_str_Menu_Cur = menu;
    sp_.voice(8);
    sp_.pgChallRes_tex_result->text = "Fail";
    // Only a strictly higher score wins. At 120 against 120 the text stays "Fail" and nothing is
    // posted.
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
    // Hidden before ACH_Trigger is handed the same four widgets; hiding them afterwards would undo
    // whatever it shows.
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
    // A draw takes the other branch: it adds no win and no medal, though the messages below do
    // call it a draw.
    if (score > opponent) {
        ++c.g_ACH_Challenge_nWinCount;
        sp_.ACH_Trigger(sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB,
                        sp_.pgChallRes_btn_TT, 1, 4, 1);
        sp_.engine().log().line(" win ");
    } else {
        sp_.engine().log().line(" lose ");
    }
    const std::string& nameB = c.g_str_OfflineChallenge_B_Name;
    // Both messages carry the tally with the challenger's score first. With the opponent at 90 and
    // the player at 120 it reads " (90 : 120).", the challenger is told "lose" and the player
    // "win".
    const std::string tally = " (" + std::to_string(opponent) + " : " + std::to_string(score) + ").";
    c.SData_addChild(
        false, "Post_Msg2Other", 0, 0, 0, c.g_str_OfflineChallenge_B_GID,
        "Your challenge (" + nameB + ") to " + c.g_str_Username + " is " + outcome(opponent, score) + tally,
        c.g_str_GID, "(" + nameB + " challenge)  You are " + outcome(score, opponent) + "." + tally);
    const int wins = c.g_ACH_Challenge_nWinCount;
    sp_.achieveMilestones(wins, {{50, 0}, {100, 1}, {500, 2}}, 8);
    c.g_f_TimeEndCount = 0;
    if (auto* r = sp_.engine().component<NetCoreWork>()) r->g_b_ReqUpdate = true;
    // ladderResults leaves these three widgets the other way round on the same screen, so each
    // kind of result has to set them itself.
    show(sp_.pgChallRes_tex_ach, true);
    show(sp_.pgChallRes_btn_Ach, true);
    show(sp_.pgChallRes_tex_result, false);
    // The best score is raised and the last one replaced before the post, which sends both fields.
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
    const auto end = sp_.resultsWait(c.gobj_panel_chall_p2p_result->shown());
    // While the wait runs nothing may change. Everything below happens once it has ended, by time
    // or because the result panel is no longer shown.
    if (end == ResultsWait::Running) return;
    // prepareScreen hid the stage texts for the single-ball game, so they are put back for the
    // arcade challenges that share this screen.
    if (c.g_n_GameMode == 500) {
        show(sp_.pgChall_tex_levelTitle, true);
        show(sp_.pgChall_tex_levelNum, true);
    }
    // Only a timed-out wait changes the screen. A player who left earlier is already elsewhere and
    // must not be pulled away.
    if (end == ResultsWait::TimedOut) {
        sp_.engine().log().line("===========");
        if (c.g_n_GameMode == 300 || c.g_n_GameMode == 500) {
            sp_.leaveChallengeScreen("mode/top_ranking_ladder", "3.20.2");
            c.gobj_panel_rankingLadder->SetActive(true);
            // The ranking asked for follows the mode: single ball for 500, arcade for 300.
            sp_.engine().StartCoroutine(
                c.server().Get_Rank_Ladder(c.g_n_GameMode == 500 ? "SINGLEBALL" : "ARCADE"));
        } else {
            sp_.leaveChallengeScreen("mode/top_offlinechallenge", "3.2");
            c.gobj_panel_offline->SetActive(true);
        }
    }
    // Reached after either ending, so the old list of persons is dropped even when the player left
    // early. Only mode 3 asks for the challenge information again.
    if (c.g_n_ChallengeMode == 2) {
        c.g_lis_DatPerson_World.clear();
        if (c.g_n_GameMode == 3) c.SData_addChild(false, "Get_Challenge_Info", 0, 0, 0, "", "", "");
    }
}

// ---- mode 500: single ball against a replayed ladder record ---------------------

void LadderSingleBallChallengeMode::prepare() { sp_.offlineChallenge_.prepareScreen(false); }

void LadderSingleBallChallengeMode::startPlay() {
    // This mode starts from the single-ball shot play and not the arcade start, so no stage is set
    // up. The earlier medal and share widgets are hidden as in the arcade challenges.
    startShots();
    hide({sp_.pgChallRes_img_medal, sp_.pgChallRes_tex_medal, sp_.pgChallRes_btn_FB, sp_.pgChallRes_btn_TT});
}

void LadderSingleBallChallengeMode::play() {
    auto& c = *sp_.core_;
    sp_.setText(sp_.pgChall_tex_scoreA, ThreeDigits(c.g_n_Score_Cur));
    sp_.setText(sp_.pgChall_tex_scoreB, ThreeDigits(c.challenges().opponentScore()));
    // The clock is the single-ball one, run after the texts, so both scores on screen are those
    // from before this step of the clock.
    runClock();
}

void LadderSingleBallChallengeMode::shots() {
    auto& c = *sp_.core_;
    // The ladder's single-ball record has its own replay routine, run before the player's shots
    // are taken. Those shots are recorded in the same field the arcade challenges use.
    c.challenges().BestACProcess_Play_LDSB();
    takeShots(c.g_str_LadderChallengeProcess, true);
}

// Step 290 after 1.5 s: the results as the arcade challenges give them.
void LadderSingleBallChallengeMode::timeUpWait() {
    // Until the wait is over the step stays where it is. The shared routine then fills in the
    // opponent's score and pictures and moves on to the results.
    if (sp_.waited(1.5f)) sp_.offlineChallenge_.timeUpWait();
}

void LadderSingleBallChallengeMode::results() {
    // The single-ball ladder's own result screen ("Ladder  Single Ball
    // Challenge"), not the arcade ladder's.
    sp_.offlineChallenge_.ladderResults("3.20.2.1.0", "Post_LDSB_ChallengeTo");
}

// The shared return reads the game mode itself, which is how it brings back the stage texts and
// picks the single-ball ranking for this mode.
void LadderSingleBallChallengeMode::resultsReturn() { sp_.offlineChallenge_.resultsReturn(); }
