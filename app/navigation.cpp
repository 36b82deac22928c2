// Screen navigation: the screen code names the screen; once per frame the
// navigator rebuilds the panels when the code differs from the one it built.
// Also the return button's back rule, the pop-ups and the home page's entry
// buttons.
#include "app/account/account_screens.h"
#include "app/achievements/achievement_screens.h"
#include "app/challenges/challenge_screens.h"
#include "app/game_controls.h"
#include "app/nav/screen_table.h"
#include "app/pending_operations.h"
#include "app/rankings/ranking_screens.h"
#include "app/tips/tips_screens.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "modes/vn_sfx_music.h"
#include "multiplayer/net_core_work.h"
#include "multiplayer/photon_core.h"
#include "platform/text/invariant_number.h"
#include "server/otp_logon.h"
#include "server/server_client.h"

// Handlers change screens by assigning g_str_Menu_Cur; the panels follow when this next runs and
// finds it different from g_str_Menu_Pre. Assigning the code already built therefore rebuilds
// nothing, and of several assignments between two calls only the last is built.
void vn_core::Menu_OnOff() {
    if (g_str_Menu_Cur == g_str_Menu_Pre) return;
    g_str_Menu_Pre = g_str_Menu_Cur;
    // Closing comes first because the panel loop in buildScreen() only switches panels on; without
    // it the old screen's panels would stay up.
    Menu_CloseAll();
    buildScreen(g_str_Menu_Cur);
}

// A panel missing from this list stays visible across screen changes, so a new one usually belongs
// both here and in the map in buildScreen(). Only whole panels are hidden: widgets inside them
// keep their own state, and timeScale is not touched, so a handler that leaves a stopped screen
// has to restart time itself.
void vn_core::Menu_CloseAll() {
    // Everything but the network-lost, hoop-lost and invite-friend pop-ups.
    engine::Panel* all[] = {gobj_panel_homepage,
                            gobj_panel_logon,
                            gobj_panel_main,
                            gobj_panel_single_main,
                            gobj_panel_single_game,
                            gobj_panel_single_result,
                            gobj_panel_single_readysucess,
                            gobj_panel_panel_button,
                            gobj_panel_panel_vn_logo,
                            gobj_panel_panel_mode,
                            gobj_panel_panel_picture_rank,
                            gobj_panel_panel_timer,
                            gobj_panel_pause,
                            gobj_panel_setting,
                            gobj_panel_about_us,
                            gobj_panel_create_account,
                            gobj_panel_gallery,
                            gobj_panel_sel_gallery_camerashot,
                            gobj_panel_achievement,
                            gobj_panel_tips_announce,
                            gobj_panel_ranking,
                            gobj_panel_rankingLadder,
                            gobj_panel_shop,
                            gobj_panel_offline,
                            gobj_panel_ladder,
                            gobj_panel_mp_main,
                            gobj_panel_mp_joinroom_roomlist,
                            gobj_panel_mp_joinroom_inputPwd,
                            gobj_panel_mp_invitelist,
                            gobj_panel_mp_inRoom,
                            gobj_panel_mp_game_result,
                            gobj_panel_mp_game_battling,
                            gobj_panel_mp_create_room_setting,
                            gobj_panel_mp_acceptinvite,
                            gobj_panel_chall_p2p_result,
                            gobj_panel_chall_menu_world,
                            gobj_panel_chall_menu_friends,
                            gobj_panel_chall_p2p,
                            gobj_panel_sfactr};
    for (auto* p : all)
        p->SetActive(false);
}

void vn_core::setVersionTexts() {
    pghm_tex_ver->text = "Ver. : " + g_str_Ver;
    plvnlogo_tex_ver->text = "Ver. : " + g_str_Ver;
}

// The separator is placed as given between name and rank, so the caller supplies both the line
// break and the caption. With the name Ann, rank 12 and the separator used for OfflineGame, the
// text is Ann, then World Ranking: 12 on the next line.
void vn_core::setPictureRankText(const char* separator) {
    plpicrank_tex_rank->text = g_str_Username + separator + std::to_string(g_n_WorldRank);
}

// Expects Menu_CloseAll() to have run. It applies the row's panels, bar buttons, picture and
// title, and runs the extra step last. For a code without a row it returns at once, leaving the
// closed panels closed and the bar buttons as they were.
void vn_core::buildScreen(const std::string& code) {
    const nav::Screen* s = nav::findScreen(code);
    if (!s) return; // the single-player controller builds its own codes
    using namespace nav;
    // Pairs each single Panel bit with its object; a bit without an entry would be ignored
    // silently. Bars needs no entry, being the union of three bits: 3.3 has Ranking and Bars, so
    // four entries match and four panels open.
    struct {
        uint32_t flag;
        engine::Panel* panel;
    } map[] = {{Home, gobj_panel_homepage},
               {Logon, gobj_panel_logon},
               {Account, gobj_panel_create_account},
               {MainMenu, gobj_panel_main},
               {ButtonBar, gobj_panel_panel_button},
               {LogoBar, gobj_panel_panel_vn_logo},
               {ModeBar, gobj_panel_panel_mode},
               {PictureRank, gobj_panel_panel_picture_rank},
               {SingleMenu, gobj_panel_single_main},
               {MpMain, gobj_panel_mp_main},
               {MpRoomSettings, gobj_panel_mp_create_room_setting},
               {MpInRoom, gobj_panel_mp_inRoom},
               {MpMatch, gobj_panel_mp_game_battling},
               {ReadyBanner, gobj_panel_single_readysucess},
               {Timer, gobj_panel_panel_timer},
               {ChallengeGame, gobj_panel_chall_p2p},
               {MpResult, gobj_panel_mp_game_result},
               {Achievements, gobj_panel_achievement},
               {MpRoomList, gobj_panel_mp_joinroom_roomlist},
               {MpPassword, gobj_panel_mp_joinroom_inputPwd},
               {OfflineList, gobj_panel_offline},
               {SingleGame, gobj_panel_single_game},
               {SingleResult, gobj_panel_single_result},
               {ChallengeResult, gobj_panel_chall_p2p_result},
               {Ranking, gobj_panel_ranking},
               {TipsAnnounce, gobj_panel_tips_announce},
               {Shop, gobj_panel_shop},
               {LadderMenu, gobj_panel_ladder},
               {LadderRanking, gobj_panel_rankingLadder}};
    for (auto& m : map)
        if (s->panels & m.flag) m.panel->SetActive(true);

    auto apply = [](engine::Widget* w, Show v) {
        if (v != Show::Keep) w->SetActive(v == Show::On);
    };
    apply(plbtn_btn_return, s->ret);
    apply(plbtn_btn_pause, s->pause);
    apply(plbtn_btn_setting, s->settings);
    if (!s->modePicture.empty()) plmode_img_mode->sprite = std::string(s->modePicture);
    // Title::Keep matches neither branch, so both the text and its visibility carry over. Going
    // from 3, which hides the title, to 3.1, which keeps it, leaves it hidden.
    if (s->title == Screen::Title::Hidden) {
        plbtn_tex_title->SetActive(false);
    } else if (s->title == Screen::Title::Text) {
        plbtn_tex_title->SetActive(true);
        plbtn_tex_title->text = std::string(s->titleText);
    }

    switch (s->extra) {
    case Extra::None: break;
    case Extra::Home:
        setVersionTexts();
        plvnlogo_logo->SetActive(false);
        break;
    case Extra::Logon: pgLgn_btn_FB->interactable = false; break;
    case Extra::AccountForm: plvnlogo_logo->SetActive(true); break;
    case Extra::MainMenu:
        mainpage_img_tips_redspot->SetActive(false);
        mainpage_tex_tips_no->SetActive(false);
        mainpage_img_ann_redspot->SetActive(false);
        mainpage_tex_ann_no->SetActive(false);
        setVersionTexts();
        // The Home step hides this logo widget, and closing panels does not bring it back, so it
        // is switched on again here.
        plvnlogo_logo->SetActive(true);
        g_n_GameMode = -1;
        // The form opens over the main menu while the code stays 3, so the next change of screen
        // closes it along with the menu.
        if (g_b_sfactr_NewUser) {
            gobj_panel_create_account->SetActive(true);
            account_->PrepareAccountFormForVerifiedUser();
        }
        break;
    case Extra::MainMenuRank:
        plvnlogo_logo->SetActive(true);
        setPictureRankText("\n World Ranking: ");
        g_n_GameMode = -1;
        break;
    case Extra::SingleMenu: g_n_GameMode = -1; break;
    case Extra::InRoom:
        // Only a stage of 2 or more is wound back to 1. At a lower stage the wait already under
        // way goes on, so building the room screen again does not restart it.
        if (g_n_vplayer_stage >= 2) {
            g_f_vplayer_wait_time = 0;
            if (roster_) roster_->g_b_ReqUpdate = true;
            g_n_vplayer_stage = 1;
            // The elapsed time was set to 0 above, and each restart draws a new target between 3
            // and 10.
            g_f_vplayer_target_time = engine().random().Range(3.0f, 10.0f);
        }
        break;
    case Extra::VirtualMatch: g_n_GameMode = 35; break;
    case Extra::OfflineGame: setPictureRankText("\nWorld Ranking: "); break;
    case Extra::ChallengeResultNoRematch: pgChallRes_btn_reChall->SetActive(false); break;
    case Extra::Achievements: achievements_->ShowAchievementListTab(); break;
    case Extra::Tips: gobj_panel_panel_picture_rank->SetActive(false); break;
    case Extra::LadderMenu:
        gobj_panel_single_game->SetActive(false);
        // A ladder mode is offered only while its score is 0 or less. With an arcade score of 120
        // and a single-ball score of 0, just the single-ball button shows.
        pgLadder_Arcade->SetActive(g_nLDAC_Score <= 0);
        pgLadder_SingleB->SetActive(g_nLDSB_Score <= 0);
        g_n_GameMode = -1;
        break;
    }
}

// Runs the rule's side effect first and changes the code last. A code without a rule leaves
// everything as it is, including the room and the ranking list.
void vn_core::btn_return() {
    auto rule = nav::backFrom(g_str_Menu_Cur);
    if (!rule) return;
    using E = nav::BackRule::Effect;
    switch (rule->effect) {
    case E::None: break;
    case E::LeaveRoom:
        // The component look-up can yield null, and the roster may be unset; either is then
        // skipped and the move to 3.1 still happens.
        if (auto* photon = engine().component<PhotonCore>()) photon->LeaveRoom();
        if (roster_) roster_->Reset();
        break;
    case E::RoomUpdate:
        if (roster_) roster_->g_b_ReqUpdate = true;
        break;
    case E::LadderRanking:
        // The list is emptied before the request starts, so the clearing cannot remove anything
        // the request puts there.
        g_lis_DatRank.clear();
        engine().StartCoroutine(
            server().Get_Rank_Ladder(pgRankLadder_DP_Mode->value == 0 ? "ARCADE" : "SINGLEBALL"));
        break;
    }
    g_str_Menu_Cur = std::string(rule->to);
}

// A toggle: open holds the state before the click. If the panel was hidden, it is shown and time
// stops at 0; if it was shown, it is hidden and time runs at 1. The page is refreshed in both
// cases.
void vn_core::onClick_PopUp_SetPage() {
    bool open = gobj_panel_setting->shown();
    gobj_panel_setting->SetActive(!open);
    engine().time().timeScale = open ? 1.0f : 0.0f;
    account_->RefreshSettingsPage();
}

// Time is restarted because the settings pop-up may have stopped it, and the screen change hides
// that pop-up without restoring timeScale.
void vn_core::onHome_BtnLogon() {
    Reset_Value();
    g_n_LogonType = 0;
    engine().time().timeScale = 1;
    g_str_Menu_Cur = "1";
}

// The reset comes first, so that it cannot undo the user info type or the form prepared after it.
// Time is restarted for the same reason as in onHome_BtnLogon().
void vn_core::onClick_pgHM_Reg() {
    Reset_Value();
    g_n_UserInfoType = 0;
    engine().time().timeScale = 1;
    account_->PrepareAccountFormForRegistration();
    g_str_Menu_Cur = "2";
}

void vn_core::onhmpage_exitgame() {
    PlayClickSound();
    engine().services().Quit();
}

// Opens over the current screen without a new code, so no rebuild follows and closing it reveals
// the same screen.
void vn_core::onClick_Set_About() { gobj_panel_about_us->SetActive(true); }
void vn_core::onClick_pgAbout_Quit() { gobj_panel_about_us->SetActive(false); }
void vn_core::onClick_pgAbout_Web() { engine().services().OpenURL(config_.makerUrl); }

// The handlers capture this, so the object must live as long as they can be called. The screen
// objects used at the end must exist by now, as they are called without a null test.
void vn_core::RegisterHandlers(engine::Handlers& h) {
    auto on = [&](const char* name, void (vn_core::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    on("onClick_plbtn_return", &vn_core::btn_return);
    on("onClick_PopUp_SetPage", &vn_core::onClick_PopUp_SetPage);
    on("onHome_BtnLogon", &vn_core::onHome_BtnLogon);
    on("onClick_pgHM_Reg", &vn_core::onClick_pgHM_Reg);
    on("onhmpage_exitgame", &vn_core::onhmpage_exitgame);
    on("onClick_Set_About", &vn_core::onClick_Set_About);
    on("onClick_pgAbout_Quit", &vn_core::onClick_pgAbout_Quit);
    on("onClick_pgAbout_Web", &vn_core::onClick_pgAbout_Web);
    account_->RegisterHandlers(h);
    achievements_->RegisterHandlers(h);
    challengeScreens_->RegisterHandlers(h);
    gameControls_->RegisterHandlers(h);
    rankingScreens_->RegisterHandlers(h);
    otpLogon_->RegisterHandlers(h);
    tipsScreens_->RegisterHandlers(h);
}

// Without the sound component the click is silent and the caller carries on.
void vn_core::PlayClickSound() {
    if (auto* sfx = engine().component<vn_sfx_music>()) sfx->PlaySnd(0);
}
