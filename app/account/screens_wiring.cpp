// Binding of the account screens' widgets, their handlers, and their script
// commands.
#include <cmath>

#include "app/account/account_screens.h"
#include "app/pending_operations.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/twitter_logon.h"

// Each member's own name is the key its widget is bound under, so renaming a member also changes
// that key. This has to run before Start, which dereferences the day and month dropdowns.
void AccountScreens::Bind(engine::SceneBinder& b) {
#define BIND(w) b.bind(w, #w)
    BIND(tex_logon_infield_uname);
    BIND(tex_logon_infield_pass);
    BIND(tex_logon_msg);
    BIND(logpage_tex_msg);
    BIND(pgAcc_IF_username);
    BIND(pgAcc_IF_password);
    BIND(pgAcc_IF_email);
    BIND(pgAcc_tex_username);
    BIND(pgAcc_tex_password);
    BIND(pgAcc_tex_email);
    BIND(pgAcc_DD_Gender);
    BIND(pgAcc_DD_Day);
    BIND(pgAcc_DD_Month);
    BIND(pgAcc_DD_Year);
    BIND(pgAcc_btn_ImgPicker);
    BIND(pgAcc_img_Photo);
    BIND(pgAcc_btn_RegUpdate);
    BIND(pgAcc_btn_Reset);
    BIND(pgSet_btn_SndFX);
    BIND(pgSet_btn_Music);
    BIND(pgSet_tex_FB);
    BIND(pgSet_btn_FB);
    BIND(pgSet_tex_TT);
    BIND(pgSet_btn_TT);
    BIND(pgFriend_InputMobileNum);
#undef BIND
}

void AccountScreens::RegisterHandlers(engine::Handlers& h) {
    // The stored handler outlives this local helper, so it copies fn and this; the raw this means
    // the AccountScreens object must live as long as the handlers can run.
    auto on = [&](const char* name, void (AccountScreens::*fn)()) {
        h.add(name, [this, fn](const engine::Event&) { (this->*fn)(); });
    };
    // Logon form.
    on("onLogon_Go", &AccountScreens::onLogon_Go);
    // The registered name and the method name differ here, so a search for one does not lead to
    // the other.
    on("onClick_lgo_reset", &AccountScreens::Login_Reset);
    on("onClick_ReturnFromLgnToHome", &AccountScreens::onClick_ReturnFromLgnToHome);
    h.add("TT_Logon", [this](const engine::Event&) { core_.twitterLogon().TT_Logon(); });
    // Account form.
    on("onClick_pgAcc_RegGo", &AccountScreens::onClick_pgAcc_RegGo);
    on("onClick_pgAcc_Reset", &AccountScreens::onClick_pgAcc_Reset);
    on("onClick_pgAcc_Exit", &AccountScreens::onClick_pgAcc_Exit);
    // Covers a month chosen through the widget's event; form code that sets the month uses
    // chooseMonth, which rebuilds the days itself.
    on("onVChg_Acc_Month", &AccountScreens::onVChg_Acc_Month);
    // Settings pop-up.
    on("onClick_Set_Snd", &AccountScreens::onClick_Set_Snd);
    on("onClick_Set_Music", &AccountScreens::onClick_Set_Music);
    on("onClick_Set_Account", &AccountScreens::onClick_Set_Account);
    // Goes to the wrapper, not straight to Logout: it first closes the pop-up and sets the time
    // scale back to 1.
    on("onClick_Set_Logout", &AccountScreens::onClick_Set_Logout);
    on("onClick_Set_ExitGame", &AccountScreens::onClick_Set_ExitGame);
    // Lost panels.
    on("onClick_NETDIS_Quit", &AccountScreens::onClick_NETDIS_Quit);
    on("onClick_BLEDIS_Logout", &AccountScreens::onClick_BLEDIS_Logout);
    // Invite friend.
    on("onclick_OpenInviteFriendPanel", &AccountScreens::onclick_OpenInviteFriendPanel);
    on("onclick_InviteFriendReturn", &AccountScreens::onclick_InviteFriendReturn);
    on("onClick_InviteFriendReset", &AccountScreens::onClick_InviteFriendReset);
    on("onClick_InviteFriend", &AccountScreens::onClick_InviteFriend);
}

void AccountScreens::Start() {
    auto& cmds = core_.engine().commands();
    // Runs plain Logout, which leaves the time scale as it is, unlike the pop-up's button.
    cmds.addOperation("vn_core.Logout", [this] { Logout(); });
    // The day options follow the month the scene starts with.
    onVChg_Acc_Month();
}
