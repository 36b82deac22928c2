// The settings pop-up: its refresh, the sound and music switches, logout and
// exit; and the ways out of the network-lost and hoop-lost panels, which log
// out too.
#include "app/account/account_screens.h"
#include "app/image_picker_core.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/play_steps.h"
#include "modes/vn_sfx_music.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"

namespace {
constexpr const char* kSwitchOn = "btn/button_on";
constexpr const char* kSwitchOff = "btn/button_off";
constexpr const char* kBarConnected = "btn/button_bar_3w";
constexpr const char* kBarDisconnected = "btn/button_bar_4w";

void showLinkRow(engine::Text* text, engine::Button* button, bool connected) {
    text->text = connected ? "Connected" : "Disconnected";
    button->sprite = connected ? kBarConnected : kBarDisconnected;
}

// Both social glues back to signed out.
void socialLogout(engine::Engine& eng) {
    if (auto* fb = eng.component<qel_fb_work>()) fb->Act_Logout();
    if (auto* tt = eng.component<qel_tt_work>()) tt->Act_Logout();
}
} // namespace

void AccountScreens::Setting_Menu_Update() {
    pgSet_btn_SndFX->sprite = core_.g_n_SoundPlayAllow == 1 ? kSwitchOn : kSwitchOff;
    pgSet_btn_Music->sprite = core_.g_n_MusicPlayAllow == 1 ? kSwitchOn : kSwitchOff;
    auto* fb = core_.engine().component<qel_fb_work>();
    auto* tt = core_.engine().component<qel_tt_work>();
    showLinkRow(pgSet_tex_FB, pgSet_btn_FB, fb && fb->g_n_login == 50);
    showLinkRow(pgSet_tex_TT, pgSet_btn_TT, tt && tt->g_nSocialStep >= 50);
    showLinkRow(core_.pgSet_tex_BLE, core_.pgSet_btn_BLE,
                core_.ble() && core_.ble()->g_n_BluetoothConnect == 2);
}

void AccountScreens::onClick_Set_Snd() {
    if (core_.g_n_SoundPlayAllow == 1) {
        core_.g_n_SoundPlayAllow = 0;
        if (auto* sfx = core_.engine().component<vn_sfx_music>()) sfx->RequestSound(-99);
    } else {
        core_.g_n_SoundPlayAllow = 1;
    }
    core_.Game_Save();
    Setting_Menu_Update();
}

void AccountScreens::onClick_Set_Music() {
    auto* sfx = core_.engine().component<vn_sfx_music>();
    if (core_.g_n_MusicPlayAllow == 1) {
        core_.g_n_MusicPlayAllow = 0;
        if (sfx) sfx->RequestMusic(vn_sfx_music::kStopAllMusic);
    } else {
        core_.g_n_MusicPlayAllow = 1;
        if (sfx) sfx->RequestMusic(sfx->g_n_LastPlayMusicID);
    }
    core_.Game_Save();
    Setting_Menu_Update();
}

void AccountScreens::onClick_Set_ExitGame() {
    core_.PlayClickSound();
    core_.SData_addChild(false, "Post_Logout", -99, -99, -99, "", "", "");
    core_.engine().services().Quit();
}

void AccountScreens::onClick_Set_Logout() {
    // The pop-up set the time scale to 0; left there, the home page would
    // stand still (no hoop link steps, no fixed steps) until the next logon.
    core_.gobj_panel_setting->SetActive(false);
    core_.engine().time().timeScale = 1;
    Logout();
}

void AccountScreens::Logout() {
    // 1. Nothing more for the hoop; any game stops.
    if (core_.ble()) core_.ble()->SBuff_Reset();
    core_.g_nCountDownStage = play_step::kLoggedOut;
    core_.g_f_Time = 0;
    // 2. The logout post reads the player id now, before it is cleared.
    core_.engine().StartCoroutine(core_.server().Post_Logout());
    // 3. No game, no music.
    core_.g_n_GameMode = -1;
    if (auto* sfx = core_.engine().component<vn_sfx_music>()) {
        sfx->RequestMusic(vn_sfx_music::kStopAllMusic);
        sfx->g_n_LastPlayMusicID = 0;
    }
    // 4, 5.
    core_.g_str_Menu_Cur = "0";
    core_.g_str_GID.clear();
    core_.server().sessionToken.clear();
    socialLogout(core_.engine());
    // 6. The earned achievements and the picture go with the account.
    ForgetAccountExtras();
    // 7.
    Reg_Reset();
    if (core_.ble()) core_.ble()->g_b_Req_Clear = true;
    core_.Reset_Value();
}

void AccountScreens::ForgetAccountExtras() {
    core_.g_lis_AchieveDoneUser.clear();
    core_.g_lis_DatTips.clear();
    core_.g_lis_DatAnnunce.clear();
    core_.g_n_GetAchieveDone = 0;
    core_.g_n_ImagePicker_SelectDone = 0;
    ResetAccountPictures();
    if (auto* picker = core_.engine().component<ImagePickerCore>()) picker->ResetPictures();
}

void AccountScreens::onClick_NETDIS_Quit() {
    // The extra logout post starts while the player id is still known: a
    // logout without it would leave the account "in use" on the server.
    core_.engine().StartCoroutine(core_.server().Post_Logout());
    core_.gobj_panel_network_broken->SetActive(false);
    core_.engine().time().timeScale = 1;
    if (auto* sfx = core_.engine().component<vn_sfx_music>()) sfx->RequestMusic(0);
    core_.g_str_Menu_Cur = "0";
    socialLogout(core_.engine());
    Reg_Reset();
    ForgetAccountExtras();
    Logout();
    core_.Menu_CloseAll();
    core_.g_n_NetStatus = 0;
    core_.hmpage_tex_msg->text = "initializing";
    core_.gobj_panel_network_broken->SetActive(false);
    core_.gobj_panel_ble_disconnect->SetActive(false);
    core_.gobj_panel_homepage->SetActive(true);
    if (core_.ble()) core_.ble()->g_nClean_ReloadScene = 1;
}

void AccountScreens::onClick_BLEDIS_Logout() {
    core_.Menu_CloseAll();
    core_.hmpage_tex_msg->text = "initializing";
    core_.gobj_panel_ble_disconnect->SetActive(false);
    core_.gobj_panel_homepage->SetActive(true);
    core_.engine().time().timeScale = 1;
    core_.g_n_NetStatus = 0;
    Logout();
    if (core_.ble()) core_.ble()->g_nClean_ReloadScene = 1;
}
