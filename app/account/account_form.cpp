// The account form: a new registration (screen "2"), an update of the
// logged-on account (a pop-up from the settings page), and the variant for a
// verified mobile user who still needs an account.
#include "app/account/account_rules.h"
#include "app/account/account_screens.h"
#include "app/account/form_widgets.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/text/text_units.h"
#include "server/server_client.h"

namespace {

// Pictures of the form before a photo is picked.
constexpr const char* kPreviewPicture = "pic/top_userphoto";
constexpr const char* kPickerButtonPicture = "pic/button_uploadphoto";
constexpr const char* kDefaultPlayerPicture = "pic/top_userphoto_default";

bool verifiedMobile(const std::string& msisdn) { return platform::text::unitLength(msisdn) >= 6; }

// Replaces the day options by 1..N for the chosen month, keeping the chosen
// day where the new month has it.
void rebuildDays(engine::Dropdown* day, const engine::Dropdown* month) {
    int remembered = day->value;
    int n = account::daysInMonth(month->value);
    day->ClearOptions();
    std::vector<std::string> days;
    for (int i = 1; i <= n; ++i)
        days.push_back(std::to_string(i));
    day->AddOptions(days);
    day->value = account::keptDayOption(remembered, n);
}

// Choosing a month always brings the day options along, however it is chosen.
void chooseMonth(engine::Dropdown* day, engine::Dropdown* month, int option) {
    month->value = option;
    rebuildDays(day, month);
}

} // namespace

void AccountScreens::onVChg_Acc_Month() { rebuildDays(pgAcc_DD_Day, pgAcc_DD_Month); }

void AccountScreens::Reg_Reset() {
    if (core_.g_n_UserInfoType == 0) pgAcc_IF_username->text.clear();
    pgAcc_IF_password->text.clear();
    pgAcc_IF_email->text.clear();
    core_.pgAcc_DD_Region->value = 0;
    pgAcc_DD_Gender->value = 0;
    account::showValid(pgAcc_tex_username, account::kUserNameLabel);
    account::showValid(pgAcc_tex_password, account::kPasswordLabel);
    account::showValid(pgAcc_tex_email, account::kEmailLabel);
    pgAcc_DD_Day->value = 0;
    chooseMonth(pgAcc_DD_Day, pgAcc_DD_Month, 0);
    pgAcc_DD_Year->value = account::kDefaultYearOption;
}

namespace {
// Picture, region, gender and birthday of the logged-on account, as the
// update and the verified-user variant show them.
void showAccountChoices(AccountScreens& s) {
    // A button face is a named picture only, so a photo shows on the preview.
    if (s.core().g_n_ImagePicker_SelectDone == 1) s.ShowOwnPicture(s.pgAcc_img_Photo);
    account::chooseByText(s.core().pgAcc_DD_Region, s.core().g_str_Country);
    account::chooseByText(s.pgAcc_DD_Gender, s.core().g_str_Gender);
    auto b = account::birthdayOptions(s.core().g_str_Birthday);
    if (b.day) account::chooseIfPresent(s.pgAcc_DD_Day, *b.day);
    if (b.month && *b.month < static_cast<int>(s.pgAcc_DD_Month->options.size()))
        chooseMonth(s.pgAcc_DD_Day, s.pgAcc_DD_Month, *b.month);
    if (b.year) account::chooseIfPresent(s.pgAcc_DD_Year, *b.year);
}

// The fields a verified mobile user does not use; the other forms show them.
void showPasswordAndEmail(AccountScreens& s, bool on) {
    s.pgAcc_IF_password->SetActive(on);
    s.pgAcc_tex_password->SetActive(on);
    s.pgAcc_IF_email->SetActive(on);
    s.pgAcc_tex_email->SetActive(on);
}

// What both senders take from the form besides the user name.
void takeChoices(AccountScreens& s) {
    s.core().g_str_Country = account::chosenText(s.core().pgAcc_DD_Region);
    s.core().g_str_Gender = account::chosenText(s.pgAcc_DD_Gender);
}
void takeBirthday(AccountScreens& s) {
    s.core().g_str_Birthday =
        account::birthdayText(s.pgAcc_DD_Day->value, s.pgAcc_DD_Month->value, s.pgAcc_DD_Year->value);
}
} // namespace

void AccountScreens::ResetAccountPictures() {
    pgAcc_img_Photo->sprite = kPreviewPicture;
    pgAcc_img_Photo->texture.reset();
    pgAcc_btn_ImgPicker->sprite = kPickerButtonPicture;
}

void AccountScreens::ShowOwnPicture(engine::Image* img) {
    const engine::Image* own = core_.plpicrank_img_pic;
    img->texture = own ? own->texture : nullptr;
    img->sprite = own && !own->sprite.empty() ? own->sprite : kDefaultPlayerPicture;
}

void AccountScreens::UpdateUI_Regster() {
    Reg_Reset();
    showPasswordAndEmail(*this, true);
    pgAcc_btn_RegUpdate->SetActive(true);
    if (core_.g_n_UserInfoType == 0) {
        ResetAccountPictures();
        pgAcc_btn_Reset->SetActive(true);
        pgAcc_IF_username->interactable = true;
        pgAcc_btn_RegUpdate->label = "Register";
        return;
    }
    pgAcc_btn_Reset->SetActive(false);
    pgAcc_IF_username->text = core_.g_str_Username;
    pgAcc_IF_username->interactable = false;
    pgAcc_IF_password->text.clear();
    pgAcc_IF_email->text = core_.g_str_Email;
    pgAcc_btn_RegUpdate->label = "Update";
    showAccountChoices(*this);
}

void AccountScreens::PrepareAccountFormForRegistration() {
    UpdateUI_Regster();
    pgAcc_btn_Reset->SetActive(true);
}

void AccountScreens::sFactr_CreateAccount_Init() {
    Reg_Reset();
    ResetAccountPictures();
    pgAcc_btn_Reset->SetActive(false);
    pgAcc_IF_username->interactable = true;
    pgAcc_IF_username->text = core_.g_str_Username;
    account::showValid(pgAcc_tex_username, account::kDisplayNameLabel);
    showPasswordAndEmail(*this, false);
    pgAcc_btn_RegUpdate->label = "Update";
    pgAcc_btn_RegUpdate->SetActive(true);
    showAccountChoices(*this);
    core_.gobj_panel_create_account->SetActive(true);
}

void AccountScreens::onClick_Set_Account() {
    core_.g_n_UserInfoType = 1;
    if (!verifiedMobile(core_.g_str_sfactr_MSISDN))
        UpdateUI_Regster();
    else
        sFactr_CreateAccount_Init();
    core_.gobj_panel_create_account->SetActive(true);
}

void AccountScreens::Reg_Info_Update() {
    core_.g_str_Username = pgAcc_IF_username->text;
    core_.g_str_Password = pgAcc_IF_password->text;
    core_.g_str_Email = pgAcc_IF_email->text;
    takeChoices(*this);
    using account::Form;
    if (!account::showCheck(pgAcc_tex_username, account::checkUserName(core_.g_str_Username, Form::Account),
                            account::kUserNameLabel) ||
        !account::showCheck(pgAcc_tex_password, account::checkPassword(core_.g_str_Password, Form::Account),
                            account::kPasswordLabel) ||
        !account::showCheck(pgAcc_tex_email, account::checkEmail(core_.g_str_Email), account::kEmailLabel))
        return;
    takeBirthday(*this);
    if (core_.g_n_UserInfoType == 1)
        core_.g_b_Req_Reg_Update = true;
    else
        core_.engine().StartCoroutine(core_.server().Post_Register());
}

// No password or e-mail: the verified number stands for them.
void AccountScreens::sFactr_Info_Update() {
    core_.g_str_Username = pgAcc_IF_username->text;
    takeChoices(*this);
    if (!account::showCheck(pgAcc_tex_username,
                            account::checkUserName(core_.g_str_Username, account::Form::Account),
                            account::kDisplayNameLabel))
        return;
    takeBirthday(*this);
    core_.g_b_Req_sFactr_Info_Update = true;
}

void AccountScreens::onClick_pgAcc_RegGo() {
    if (!verifiedMobile(core_.g_str_sfactr_MSISDN))
        Reg_Info_Update();
    else
        sFactr_Info_Update();
}

void AccountScreens::onClick_pgAcc_Reset() {
    if (core_.g_n_UserInfoType == 0) {
        Reg_Reset();
        return;
    }
    pgAcc_IF_password->text.clear();
    account::showValid(pgAcc_tex_password, account::kPasswordLabel);
}

void AccountScreens::onClick_pgAcc_Exit() {
    if (verifiedMobile(core_.g_str_sfactr_MSISDN) && core_.g_b_sfactr_NewUser) {
        core_.gobj_panel_create_account->SetActive(false);
        core_.g_b_sfactr_NewUser = false;
    } else if (core_.g_n_UserInfoType == 1) {
        core_.gobj_panel_create_account->SetActive(false);
    } else {
        core_.g_str_Menu_Cur = "1";
    }
}
