// AccountScreens: the account screens of vn_core's shell: the logon form,
// the account form (registration, update and the verified mobile user), the
// settings pop-up, logout and the two lost panels' ways out, and the
// invite-friend pop-up. It owns their widgets; the account values it reads
// and writes are vn_core's shared fields. Its handlers and operations are
// registered under vn_core's names ("vn_core.onLogon_Go", "vn_core.Logout").
// Defined in app/account/.
#pragma once

namespace engine {
class Text;
class Image;
class InputField;
class Dropdown;
class Button;
class Handlers;
class SceneBinder;
} // namespace engine

class vn_core;

class AccountScreens {
public:
    explicit AccountScreens(vn_core& core) : core_(core) {}
    AccountScreens(const AccountScreens&) = delete;
    AccountScreens& operator=(const AccountScreens&) = delete;

    // Wiring, run from vn_core's Bind, RegisterHandlers and Start.
    void Bind(engine::SceneBinder& b);
    void RegisterHandlers(engine::Handlers& h);
    void Start();

    vn_core& core() const { return core_; }

    // ---- logon form ----
    void onLogon_Go();
    void Login_Reset(); // the form's reset button (onClick_lgo_reset)
    void onClick_ReturnFromLgnToHome();

    // ---- account form ----
    // Fills the form for g_n_UserInfoType: a new registration or an update.
    void UpdateUI_Regster();
    // Fills and shows the form for a verified mobile user who needs an account.
    void sFactr_CreateAccount_Init();
    void PrepareAccountFormForVerifiedUser() { sFactr_CreateAccount_Init(); }
    // The home page's register button: the form for a new registration.
    void PrepareAccountFormForRegistration();
    void Reg_Reset();
    // The form's picture preview and picture button back to "no photo yet".
    void ResetAccountPictures();
    // Shows the player's current picture (the one the picture-rank panel holds)
    // on an image, or the default picture when there is none.
    void ShowOwnPicture(engine::Image* img);
    // Checks the form and sends it: registration now, an update next frame.
    void Reg_Info_Update();
    void sFactr_Info_Update();
    void onClick_Set_Account();
    void onClick_pgAcc_RegGo();
    void onClick_pgAcc_Reset();
    void onClick_pgAcc_Exit();
    // Rebuilds the day options for the chosen month.
    void onVChg_Acc_Month();

    // ---- settings pop-up ----
    void Setting_Menu_Update();
    void RefreshSettingsPage() { Setting_Menu_Update(); }
    void onClick_Set_Snd();
    void onClick_Set_Music();
    // Logout from the pop-up, which froze the game clock: the home page runs again.
    void onClick_Set_Logout();
    void onClick_Set_ExitGame();
    // Back to the home page, logged out, with the account state at its defaults.
    void Logout();
    // What an account leaves behind at logout: its earned achievements and its picture.
    void ForgetAccountExtras();
    void onClick_NETDIS_Quit();
    void onClick_BLEDIS_Logout();

    // ---- invite-friend pop-up ----
    void onclick_OpenInviteFriendPanel();
    void onclick_InviteFriendReturn();
    void onClick_InviteFriendReset();
    void onClick_InviteFriend();

    // Logon form widgets (the message texts are also written by the logon reply).
    engine::Text* tex_logon_infield_uname = nullptr;
    engine::Text* tex_logon_infield_pass = nullptr;
    engine::Text* tex_logon_msg = nullptr;
    engine::Text* logpage_tex_msg = nullptr;

    // Account form widgets (the user-name label is also written by the replies).
    engine::InputField* pgAcc_IF_username = nullptr;
    engine::InputField* pgAcc_IF_password = nullptr;
    engine::InputField* pgAcc_IF_email = nullptr;
    engine::Text* pgAcc_tex_username = nullptr;
    engine::Text* pgAcc_tex_password = nullptr;
    engine::Text* pgAcc_tex_email = nullptr;
    engine::Dropdown* pgAcc_DD_Gender = nullptr;
    engine::Dropdown* pgAcc_DD_Day = nullptr;
    engine::Dropdown* pgAcc_DD_Month = nullptr;
    engine::Dropdown* pgAcc_DD_Year = nullptr;
    engine::Button* pgAcc_btn_ImgPicker = nullptr;
    engine::Image* pgAcc_img_Photo = nullptr; // the picture preview
    engine::Button* pgAcc_btn_RegUpdate = nullptr;
    engine::Button* pgAcc_btn_Reset = nullptr;

    // Settings pop-up widgets (the hoop row is bound with the shell's widgets).
    engine::Button* pgSet_btn_SndFX = nullptr;
    engine::Button* pgSet_btn_Music = nullptr;
    engine::Text* pgSet_tex_FB = nullptr;
    engine::Button* pgSet_btn_FB = nullptr;
    engine::Text* pgSet_tex_TT = nullptr;
    engine::Button* pgSet_btn_TT = nullptr;

    // Invite-friend pop-up.
    engine::InputField* pgFriend_InputMobileNum = nullptr;

private:
    vn_core& core_;
};
