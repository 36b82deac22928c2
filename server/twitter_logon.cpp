/*
 * Drives the Twitter sign-in through two counters on the shared qel_tt_work component. TT_Logon
 * resets them and starts the sign-in; Check_TT_Login then polls, counts g_n_login up and waits for
 * a user id. Moving g_nSocialStep from 0 to 50 closes the watch, so one TT_Logon starts the
 * account and picture requests once.
 */
#include "server/twitter_logon.h"

#include "engine/commands.h"
#include "platform/text/text_units.h"
#include "server/picture_transfers.h"
#include "server/qel_tt_work.h"
#include "server/server_calls.h"

void TwitterLogon::RegisterOperations(engine::Commands& commands) {
    commands.addOperation("vn_core.TT_Logon", [this] { TT_Logon(); });
    commands.addOperation("vn_core.Check_TT_Login", [this] { Check_TT_Login(); });
    commands.addOperation("vn_core.Check_FB_Login", [this] { Check_FB_Login(); });
}

void TwitterLogon::TT_Logon() {
    core_.Reset_Value();
    core_.g_n_LogonType = 3;
    auto* tt = core_.engine().component<qel_tt_work>();
    if (!tt) return;
    tt->g_n_login = 30;
    tt->g_n_UserInfoArrived = 0;
    tt->g_b_AllowRun = true;
    tt->Act_Login();
    tt->g_str_Error.clear();
    tt->g_nSocialStep = 0;
}

void TwitterLogon::Check_TT_Login() {
    auto* tt = core_.engine().component<qel_tt_work>();
    if (!tt || core_.g_n_LogonType != 3 || tt->g_nSocialStep >= 50) return;
    if (tt->g_n_login >= 2 && tt->g_n_login <= 29) {
        // Runs from 2 up to 30 and stops there: 2 becomes 3 and shows 27, 29 becomes 30 and shows
        // 0.
        tt->g_n_login += 1;
        server_calls::setText(core_, "tex_logon_msg",
                              "Waiting...( " + std::to_string(30 - tt->g_n_login) + " )");
    }
    if (tt->g_nSocialStep == 0 && platform::text::unitLength(tt->g_str_User_ID) > 3) {
        server_calls::setText(core_, "tex_logon_msg", "Retrieving the data from server");
        tt->g_nSocialStep = 50;
        tt->g_n_login = 50;
        core_.engine().StartCoroutine(core_.pictures().Post_Get_TT_Profile_Image());
        core_.engine().StartCoroutine(core_.server().Post_TT());
    }
    if (!tt->g_str_Error.empty()) server_calls::setText(core_, "tex_logon_msg", tt->g_str_Error);
    // Sits below the count, so 2 is first counted on the next call.
    if (tt->g_n_login == 1) {
        tt->g_n_login = 2;
        tt->Act_LoadUserData();
    }
}
