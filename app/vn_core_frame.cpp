// vn_core's standing work: the frame work (status watches, one-frame
// requests, periodic work, navigation), the late work (the app's frame clock,
// the verification countdown, the request dispatcher), and what happens when
// the app is paused, resumed or quits.
#include "app/achievements/achievement_screens.h"
#include "app/game_controls.h"
#include "app/local_ip.h"
#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "multiplayer/net_core_work.h"
#include "platform/text/text_units.h"
#include "server/challenge_requests.h"
#include "server/notice_requests.h"
#include "server/otp_logon.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server/twitter_logon.h"
#include "server/vn_push_onesignal.h"

namespace {
bool shown(const engine::Widget* w) { return w && w->shown(); }
size_t units(const std::string& s) { return platform::text::unitLength(s); }
bool noNetwork(const std::string& ip) {
    return ip.find("0.0.0.0") != std::string::npos || ip.find("127.0.0.1") != std::string::npos;
}
} // namespace

std::string vn_core::GetLocalIPv4() const {
    // A configured address wins outright; on this path no watcher is ever created.
    if (!config_.deviceIp.empty()) return config_.deviceIp;
    // Watched off the frame path from the first ask on: a field read here.
    if (!localAddress_) {
        localAddress_ = std::make_shared<LocalAddressWatcher>();
        // The engine gets a bare pointer and localAddress_ keeps the ownership, so the watcher
        // must not be released while the engine still uses it as a source.
        engine().addIoSource(localAddress_.get());
        if (!localAddress_->watchesChanges())
            engine().log().line("device address re-read once a second: " + localAddress_->watchProblem());
    }
    return localAddress_->address();
}

bool vn_core::anyGamePanelShown() const {
    return shown(gobj_panel_single_game) || shown(gobj_panel_mp_game_battling) || shown(gobj_panel_chall_p2p);
}

void vn_core::showHoopStatus(bool connected) {
    plvnlogo_img_ble->sprite = connected ? "pic/bluetooth1" : "pic/bluetooth2";
    pgSet_tex_BLE->text = connected ? "Connected" : "Disconnected";
    pgSet_btn_BLE->sprite = connected ? "btn/button_bar_3w" : "btn/button_bar_4w";
}

// Timers in here run on the deltaTime that the previous LateUpdate left, which is 0 while the game
// is frozen. The steps share the link's state numbers and depend on their order: for example, a
// hoop found lost in step 17 is already at -2 when step 19 looks at it.
void vn_core::Update() {
    auto& ble = *ble_;
    const bool home = shown(gobj_panel_homepage);
    // 1. Home page address check.
    if (home) {
        bool offline = noNetwork(GetLocalIPv4());
        pghm_btn_reg->SetActive(!offline);
        pghm_btn_sfactr->SetActive(!offline);
        pghm_tex_nointernet->SetActive(offline);
    }
    // 2. The push player id.
    if (push_) g_str_OSPID = push_->g_str_OSPID;
    // 3. Hoop-missing text.
    if (home) pgHome_BLE->SetActive(ble.g_n_BluetoothConnect < 0);
    // 4. The AI host.
    pending().AI_Stage_Update();
    // 5. Home page message from the link.
    if (hmpage_tex_msg->text != ble.g_str_Msg) hmpage_tex_msg->text = ble.g_str_Msg;
    // 6.
    Monitor_Connect_Status();
    // 7. One-frame requests.
    if (g_b_Req_Registering) {
        // Cleared before the coroutine starts, so a request raised again by that work is kept for
        // the next Update instead of being wiped.
        g_b_Req_Registering = false;
        engine().StartCoroutine(server().Post_Register());
    }
    if (g_b_Req_Reg_Update) {
        g_b_Req_Reg_Update = false;
        engine().StartCoroutine(server().Post_Register_Update());
    }
    if (g_b_Req_sFactr_Info_Update) {
        g_b_Req_sFactr_Info_Update = false;
        engine().StartCoroutine(otpLogon().Post_sFactr_Info_Update());
    }
    // 8. First logon achievements once the earned list is in.
    if (g_n_GetAchieveDone == 1) {
        // Moving from 1 to 2 makes this run once per account; a reset returns the field to 0.
        g_n_GetAchieveDone = 2;
        achievements().ACH_Trigger(1, 0, 1);
        auto* fb = engine().component<qel_fb_work>();
        auto* tt = engine().component<qel_tt_work>();
        if (fb && fb->g_n_login == 50) achievements().ACH_Trigger(12, 0, 1);
        if (tt && tt->g_n_login == 50) achievements().ACH_Trigger(12, 1, 1);
    }
    // 9. The roster's copy of the game mode.
    if (roster_) roster_->g_n_GameMode = g_n_GameMode;
    // 10, 11, 12.
    TempKeyInput();
    twitterLogon().Check_TT_Login();
    Period_Update();
    // 13. Notices.
    if (units(g_str_GID) > 3 && g_b_ReqGetNotice) {
        g_b_ReqGetNotice = false;
        engine().StartCoroutine(notices().Get_Notice());
        engine().StartCoroutine(notices().Get_Announce());
    }
    // 14. Home page message from the link's status.
    if (shown(gobj_panel_homepage) && hmpage_tex_msg->text != ble.g_str_MsgStatus)
        hmpage_tex_msg->text = ble.g_str_MsgStatus;
    // 15. Navigation.
    Menu_OnOff();
    // 16.
    Monitor_Connect_Status();
    // 17. Hoop lost.
    if (ble.g_n_BluetoothConnect == -1 && !shown(gobj_panel_homepage)) {
        // Going from -1 to -2 makes the loss handled once. Both values are negative, so the
        // hoop-missing text of step 3 still shows.
        ble.g_n_BluetoothConnect = -2;
        showHoopStatus(false);
        if (units(g_str_GID) > 3 && ble.g_n_BluetoothReady_Recv == 1 && ble.g_n_BluetoothReady_Send == 1) {
            // With the ready flags at 0, step 20 can't report a connection until both directions
            // have become ready again.
            ble.g_n_BluetoothReady_Recv = 0;
            ble.g_n_BluetoothReady_Send = 0;
            gobj_panel_ble_disconnect->SetActive(true);
            // Any scale but 1 makes LateUpdate hold deltaTime at 0, so the timers here stop too.
            engine().time().timeScale = 0.01f;
        }
    }
    // 18. Keep-alive while no game is shown.
    if (ble.g_n_BluetoothConnect == 2 && !anyGamePanelShown()) {
        g_fTime2ChkBLE += deltaTime;
        if (g_fTime2ChkBLE > 1.0f) {
            ble.g_n_Req_ShowTime = 88;
            g_fTime2ChkBLE = 0;
        }
    }
    // 19. Error recovery on the home page.
    if (shown(gobj_panel_homepage) && ble.g_nErrorCount > 100 && ble.g_n_BluetoothConnect >= -1) {
        // At -2 the test above fails, so a standing error count doesn't ask for a new connection
        // every frame.
        ble.g_n_BluetoothConnect = -2;
        ble.g_b_Req_Connect = true;
    }
    // 20. Hoop connected.
    if (ble.g_n_BluetoothConnect == 1 && ble.g_n_BluetoothReady_Recv == 1 &&
        ble.g_n_BluetoothReady_Send == 1) {
        // The step from 1 to 2 makes this run once per connection, and 2 is the state the
        // keep-alive needs.
        ble.g_n_BluetoothConnect = 2;
        showHoopStatus(true);
        // Found again outside a game: the hoop-lost panel has nothing left to say.
        if (shown(gobj_panel_ble_disconnect) && !anyGamePanelShown()) {
            gobj_panel_ble_disconnect->SetActive(false);
            // The lost-network panel freezes time as well; while it is up, the game has to stay
            // frozen.
            if (!shown(gobj_panel_network_broken)) engine().time().timeScale = 1.0f;
        }
    }
    // 21.
    Period_Update();
}

// Works only behind the logo panel and on none of the four screens named first. The status goes to
// 1 once there is an address and the timer is under 30, and back to 0 when the timer passes 30,
// which raises the panel and freezes the game. At exactly 30 neither change happens.
void vn_core::Monitor_Connect_Status() {
    if (!shown(gobj_panel_panel_vn_logo) || shown(gobj_panel_homepage) || shown(gobj_panel_logon) ||
        shown(gobj_panel_create_account) || shown(gobj_panel_gallery))
        return;
    if (shown(gobj_panel_network_broken)) {
        pending().AI_Reconnect();
        return;
    }
    if (g_n_NetStatus == 1) g_f_Time2ReceiveUpdate += deltaTime;
    if (g_n_NetStatus == 0 && GetLocalIPv4().find("0.0.0.0") == std::string::npos &&
        g_f_Time2ReceiveUpdate < 30) {
        g_n_NetStatus = 1;
        plvnlogo_img_net->sprite = "pic/net_on";
    }
    if (g_n_NetStatus == 1 && g_f_Time2ReceiveUpdate > 30) {
        g_n_NetStatus = 0;
        plvnlogo_img_net->sprite = "pic/net_off";
        gobj_panel_network_broken->SetActive(true);
        engine().time().timeScale = 0.01f;
    }
}

// Update calls this twice a frame and both calls add the same deltaTime, so the timers advance at
// double rate: the limit of 5 is passed after about 2.5 seconds of the frame clock.
void vn_core::Period_Update() {
    if (units(g_str_GID) < 3) return;
    g_ACH_f_onlineTime_sec += deltaTime;
    g_f_Time2PeriodUpdate += deltaTime;
    if (g_f_Time2PeriodUpdate > 5) {
        engine().StartCoroutine(server().Post_UpdateTime());
        if (!shown(gobj_panel_achievement))
            engine().StartCoroutine(challengeRequests().Get_OfflineWin_Data());
        if (shown(gobj_panel_mp_joinroom_roomlist)) engine().StartCoroutine(pending().Get_VRoom());
        g_f_Time2PeriodUpdate = 0;
    }
    g_f_Time2RoomInPlayingPeriodUpdate += deltaTime;
    if (g_f_Time2RoomInPlayingPeriodUpdate >= 2) {
        g_f_Time2RoomInPlayingPeriodUpdate = 0;
        if (shown(gobj_panel_mp_joinroom_roomlist)) engine().StartCoroutine(pending().Get_RmInPlaying());
    }
    // 36000 counted seconds give 36000 / 60 / 60 = 10 hours. Past a limit the trigger is called
    // again each time the value changes, so ACH_Trigger has to accept repeats.
    float hours = g_ACH_f_onlineTime_sec / 60.0f / 60.0f;
    if (hours != g_ACH_f_onlineTime_hour) {
        g_ACH_f_onlineTime_hour = hours;
        if (hours >= 10) achievements().ACH_Trigger(9, 0, 1);
        if (hours >= 100) achievements().ACH_Trigger(9, 1, 1);
        if (hours >= 1000) achievements().ACH_Trigger(9, 2, 1);
    }
}

void vn_core::TempKeyInput() {
    auto& s = engine().services();
    if (s.GetKeyDown("Y")) engine().StartCoroutine(challengeRequests().Post_CheckLadderDone());
    if (s.GetKeyDown("G"))
        engine().StartCoroutine(server().Get_Player_Rank("AC_High", g_n_Score_Highest_A, "AC_HighTime"));
    if (s.GetKeyDown("P")) g_n_VRoomAllow = 15;
    if (s.GetKeyDown("L")) g_n_VRoomAllow = 5;
}

void vn_core::LateUpdate() {
    auto& eng = engine();
    // The verification countdown runs on the engine's frame time.
    if (shown(gobj_panel_sfactr)) {
        g_float_sfactr_countdown += eng.time().deltaTime;
        // The cast drops the fraction: at 12.7 seconds the text shows 60 - 12 = 48.
        int left = 60 - static_cast<int>(g_float_sfactr_countdown);
        sfactr_tex_countdown->text = "(" + std::to_string(left) + "s)";
        if (g_float_sfactr_countdown >= 60) {
            gobj_panel_sfactr->SetActive(false);
            gobj_panel_logon->SetActive(true);
        }
    }
    // The app's own frame clock: wall time, held at 0 while the game is
    // frozen (any time scale but 1).
    auto now = eng.clock().now();
    if (eng.time().timeScale != 1.0f) {
        deltaTime = 0;
        // Moving the start along with the frozen time keeps the pause out of the first deltaTime
        // after the game resumes.
        startTime = now;
        m_totalAccumulatedTime = 0;
    } else {
        double ms = std::chrono::duration<double, std::milli>(now - startTime).count();
        // Elapsed time less what was already handed out: 2.016 seconds since the start with a
        // total of 2.000 gives 0.016. Measuring from a fixed start keeps rounding errors of single
        // frames from adding up.
        deltaTime = static_cast<float>(ms * 0.001) - m_totalAccumulatedTime;
        m_totalAccumulatedTime += deltaTime;
    }
    // Called on frozen frames too, so queued server requests don't wait for the game to resume.
    server().Send2Server();
}

void vn_core::OnApplicationPause(bool paused) {
    // Acts on the return to the app, not on leaving it: the player comes back to a paused game.
    if (!paused) gameControls().Game_Pause();
}

void vn_core::OnApplicationQuit() {
    if (units(g_str_GID) > 3) engine().StartCoroutine(server().Post_Logout());
}
