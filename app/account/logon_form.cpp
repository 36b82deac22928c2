// The logon form (screen "1"): the go, reset and back buttons.
#include "app/account/account_rules.h"
#include "app/account/account_screens.h"
#include "app/account/form_widgets.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/server_client.h"

void AccountScreens::onLogon_Go() {
    core_.Reset_Value();
    core_.g_str_Username = core_.infield_logon_uname->text;
    core_.g_str_Password = core_.infield_logon_pass->text;
    // The logon form checks lengths only: an account may have been made
    // before the character rule.
    if (!account::showCheck(tex_logon_infield_uname,
                            account::checkUserName(core_.g_str_Username, account::Form::Logon),
                            account::kUserNameLabel))
        return;
    if (!account::showCheck(tex_logon_infield_pass,
                            account::checkPassword(core_.g_str_Password, account::Form::Logon),
                            account::kPasswordLabel))
        return;
    core_.engine().StartCoroutine(core_.server().Post_Login());
}

void AccountScreens::Login_Reset() {
    core_.infield_logon_uname->text.clear();
    core_.infield_logon_pass->text.clear();
    account::showValid(tex_logon_infield_uname, account::kUserNameLabel);
    account::showValid(tex_logon_infield_pass, account::kPasswordLabel);
}

void AccountScreens::onClick_ReturnFromLgnToHome() {
    core_.Reset_Value();
    core_.g_str_Menu_Cur = std::string("0");
}
