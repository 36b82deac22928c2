// The logon form (screen "1"): the go, reset and back buttons.
#include "app/account/account_rules.h"
#include "app/account/form_widgets.h"
#include "app/vn_core.h"
#include "server/server_client.h"
#include "engine/engine.h"

void vn_core::onLogon_Go() {
    Reset_Value();
    g_str_Username = infield_logon_uname->text;
    g_str_Password = infield_logon_pass->text;
    // The logon form checks lengths only: an account may have been made
    // before the character rule.
    if (!account::showCheck(tex_logon_infield_uname,
                            account::checkUserName(g_str_Username, account::Form::Logon),
                            account::kUserNameLabel))
        return;
    if (!account::showCheck(tex_logon_infield_pass,
                            account::checkPassword(g_str_Password, account::Form::Logon),
                            account::kPasswordLabel))
        return;
    engine().StartCoroutine(server().Post_Login());
}

void vn_core::Login_Reset() {
    infield_logon_uname->text.clear();
    infield_logon_pass->text.clear();
    account::showValid(tex_logon_infield_uname, account::kUserNameLabel);
    account::showValid(tex_logon_infield_pass, account::kPasswordLabel);
}

void vn_core::onClick_ReturnFromLgnToHome() {
    Reset_Value();
    g_str_Menu_Cur = std::string("0");
}
