// The account screens in a whole app with the real scene: the logon form's
// checks, the account form in its three forms, the settings pop-up, logout
// and the lost panels' ways out, and the invite address.
#include <memory>

#include "app/account/account_screens.h"
#include "device/vn_ble_core.h"
#include "modes/vn_sfx_music.h"
#include "platform/http/http_client.h"
#include "screens_fixture.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"

namespace {

using AccountForm = ScreensTest;
using LogonForm = ScreensTest;
using LostPanels = ScreensTest;
using SettingsPage = ScreensTest;

using engine::Color;

// The logon form checks only the two lengths: "pa;t" and "se;cret" leave both labels black, while
// the account form refuses the same kind of character. Each field reports in its own label, so a
// case checks both labels and shows that a bad name does not touch the password label, nor the
// other way round.
TEST_F(LogonForm, ChecksLengthsAndShowsTheFirstProblemInTheLabel) {
    t.press("pghm_btn_logon");
    t.frames(1);
    ASSERT_TRUE(t.core().gobj_panel_logon->shown());
    struct Case {
        std::string name, pass;
        const char* nameLabel;
        Color nameColor;
        const char* passLabel;
        Color passColor;
    };
    const Case cases[] = {
        {"ab", "secret", "User Name ( 3<= chars <=32 )", Color::yellow(), "Password", Color::black()},
        {std::string(32, 'n'), "secret", "User Name ( 3<= chars <=32 )", Color::yellow(), "Password",
         Color::black()},
        {"pat", "pw", "User Name", Color::black(), "Password ( 3<= chars <=16 )", Color::yellow()},
        {"pa;t", "se;cret", "User Name", Color::black(), "Password", Color::black()},
    };
    for (const auto& c : cases) {
        // Every case starts from a reset form, so text typed for the case before cannot mix with
        // the new name and password.
        t.press("pgLgn_btn_Reset");
        EXPECT_EQ(t.w<engine::InputField>("infield_logon_uname")->text, "");
        EXPECT_EQ(t.w<engine::InputField>("infield_logon_pass")->text, "");
        t.type("infield_logon_uname", c.name);
        t.type("infield_logon_pass", c.pass);
        t.press("pgLgn_btn_Go");
        EXPECT_EQ(t.text("tex_logon_infield_uname"), c.nameLabel) << c.name;
        EXPECT_EQ(t.color("tex_logon_infield_uname"), c.nameColor) << c.name;
        EXPECT_EQ(t.text("tex_logon_infield_pass"), c.passLabel) << c.name;
        EXPECT_EQ(t.color("tex_logon_infield_pass"), c.passColor) << c.name;
        // The typed name is stored even when a check has failed: "ab" ends up in g_str_Username
        // although its label has turned yellow. A filled g_str_Username is therefore no sign of an
        // accepted logon.
        EXPECT_EQ(t.core().g_str_Username, c.name);
    }
    // Back to the home page.
    t.press("pgLgn_btn_Back");
    // The panels follow g_str_Menu_Cur during a frame, so one frame has to run before the home
    // page can be expected on screen.
    t.frames(1);
    EXPECT_EQ(t.core().g_str_Menu_Cur, "0");
    EXPECT_TRUE(t.core().gobj_panel_homepage->shown());
}

// Fills the account form with valid values.
void fillValid(ScreensApp& t) {
    // These three values pass all checks of the form: a name and a password of 7 characters each
    // without any of =,:;' and an address with a dot after the @. A test that calls this has only
    // the dropdowns left to set.
    t.type("pgAcc_IF_username", "pat_doe");
    t.type("pgAcc_IF_password", "secret1");
    t.type("pgAcc_IF_email", "pat@example.com");
}

// The checks run in the order name, password, e-mail and stop at the first problem, whose label
// gets the message. Only when all three pass are the birthday, region and gender texts built from
// the dropdowns, which is why an empty g_str_Birthday shows that the form stopped early.
TEST_F(AccountForm, RegistrationChecksInOrderAndSendsNothingOnAProblem) {
    t.press("pghm_btn_reg");
    t.frames(1);
    ASSERT_TRUE(c.gobj_panel_create_account->shown());
    EXPECT_EQ(c.account().pgAcc_btn_RegUpdate->label, "Register");
    EXPECT_TRUE(c.account().pgAcc_btn_Reset->shown());
    EXPECT_TRUE(c.account().pgAcc_IF_username->interactable);
    EXPECT_EQ(c.account().pgAcc_DD_Year->value, 40);
    EXPECT_EQ(c.account().pgAcc_DD_Day->options.size(), 31u);

    struct Case {
        const char* user;
        const char* pass;
        const char* email;
        const char* label;
        const char* message;
    };
    // The case with "pw" and "bad" has two problems at once and fixes the order: the password
    // label must report, not the e-mail label. The names "ab" and "pa;t" tell the length check
    // from the character check, since "pa;t" is long enough with 4 characters. An address needs
    // more than an @: "pat@example" has no dot in its domain and is as invalid as an empty one.
    const Case cases[] = {
        {"ab", "secret1", "pat@example.com", "pgAcc_tex_username", "User Name ( 3<= chars <=32 )"},
        {"pa;t", "secret1", "pat@example.com", "pgAcc_tex_username", "User Name [ Do not allow =,:;' ]"},
        {"pat", "pw", "bad", "pgAcc_tex_password", "Password ( 3<= chars <=16 )"},
        {"pat", "pass=1", "pat@example.com", "pgAcc_tex_password", "Password [ Do not allow =,:;' ]"},
        {"pat", "secret1", "", "pgAcc_tex_email", "Email ( Invalid )"},
        {"pat", "secret1", "pat@example", "pgAcc_tex_email", "Email ( Invalid )"},
    };
    for (const auto& k : cases) {
        // The reset also keeps the cases apart: a yellow label left from the case before could
        // otherwise pass for the result of this one.
        t.press("pgAcc_btn_Reset");
        t.type("pgAcc_IF_username", k.user);
        t.type("pgAcc_IF_password", k.pass);
        t.type("pgAcc_IF_email", k.email);
        t.press("pgAcc_btn_RegUpdate");
        EXPECT_EQ(t.text(k.label), k.message) << k.user << "/" << k.pass << "/" << k.email;
        EXPECT_EQ(t.color(k.label), Color::yellow());
        EXPECT_EQ(c.g_str_Birthday, "") << "nothing is sent";
        EXPECT_EQ(c.server().Http().pending(), 0u); // nothing sent to the web server
    }
    // The reset of a new registration empties every field and restores the labels.
    t.press("pgAcc_btn_Reset");
    for (const char* f : {"pgAcc_IF_username", "pgAcc_IF_password", "pgAcc_IF_email"})
        EXPECT_EQ(t.w<engine::InputField>(f)->text, "") << f;
    EXPECT_EQ(t.text("pgAcc_tex_email"), "Email");
    EXPECT_EQ(t.color("pgAcc_tex_email"), Color::black());

    // Valid input: region and gender texts, the birthday of 5 March 2000.
    fillValid(t);
    // Dropdown values count from 0, so day 4 is the 5th and month 2 is March. The year goes out
    // counted from 1900: option 50 stands for 2000 and is written as 100, which gives "05/03/100"
    // with two digits each for day and month.
    t.choose("pgAcc_DD_Region", 3);
    t.choose("pgAcc_DD_Gender", 1);
    t.choose("pgAcc_DD_Day", 4);
    t.choose("pgAcc_DD_Month", 2);
    t.choose("pgAcc_DD_Year", 50);
    t.press("pgAcc_btn_RegUpdate");
    EXPECT_EQ(c.g_str_Birthday, "05/03/100");
    EXPECT_EQ(c.g_str_Country, c.pgAcc_DD_Region->options[3]);
    EXPECT_EQ(c.g_str_Gender, "Female");
    EXPECT_EQ(c.g_str_Username, "pat_doe");
    for (const char* l : {"pgAcc_tex_username", "pgAcc_tex_password", "pgAcc_tex_email"})
        EXPECT_EQ(t.color(l), Color::black()) << l;
    EXPECT_FALSE(c.g_b_Req_Reg_Update) << "a new registration is posted at once, not next frame";

    // Leaving a new registration goes to the logon form.
    t.press("pgAcc_btn_Exit");
    t.frames(1);
    EXPECT_EQ(c.g_str_Menu_Cur, "1");
}

// Changing the month rebuilds the day list and pulls a day that no longer exists back to the last
// one. A day that still exists is kept, and an earlier, larger choice does not come back when the
// list grows again.
TEST_F(AccountForm, DayOptionsFollowTheMonth) {
    t.press("pghm_btn_reg");
    // Option 30 is the 31st, the last day of January, which the form starts with. Choosing
    // February leaves 28 options, numbered 0 to 27, so the value has to drop from 30 to 27; left
    // at 30 it would point past the end of the list. April then has 30 options and the value stays
    // at 27.
    t.choose("pgAcc_DD_Day", 30);
    t.choose("pgAcc_DD_Month", 1);
    EXPECT_EQ(c.account().pgAcc_DD_Day->options.size(), 28u);
    EXPECT_EQ(c.account().pgAcc_DD_Day->value, 27) << "the 31st becomes the 28th";
    EXPECT_EQ(c.account().pgAcc_DD_Day->options.back(), "28");
    t.choose("pgAcc_DD_Month", 3);
    EXPECT_EQ(c.account().pgAcc_DD_Day->options.size(), 30u);
    EXPECT_EQ(c.account().pgAcc_DD_Day->value, 27);
    // The reset goes back to January with its 31 days.
    t.press("pgAcc_btn_Reset");
    EXPECT_EQ(c.account().pgAcc_DD_Month->value, 0);
    EXPECT_EQ(c.account().pgAcc_DD_Day->options.size(), 31u);
    EXPECT_EQ(c.account().pgAcc_DD_Day->value, 0);
}

// In its update form the panel is filled from the core's account fields. The menu stays where it
// was and no frame is run here, so the checks read the panels' own active flags.
TEST_F(AccountForm, UpdateShowsTheAccountAndSendsNextFrame) {
    c.g_str_Username = "pat_doe";
    c.g_str_Email = "pat@example.com";
    c.g_str_Country = c.pgAcc_DD_Region->options[5];
    c.g_str_Gender = "Female";
    c.g_str_Birthday = "05/03/100";
    // The photo is taken over only while g_n_ImagePicker_SelectDone says that there is one. The
    // last part of this test sets it to 0 and gets no photo, although plpicrank_img_pic still
    // holds the texture.
    c.g_n_ImagePicker_SelectDone = 1;
    const auto photo = std::make_shared<int>(1);
    c.plpicrank_img_pic->texture = photo;
    t.press("pgSet_btn_AccSetting");
    EXPECT_EQ(c.account().pgAcc_img_Photo->texture, photo) << "an account with a picture shows it";
    EXPECT_EQ(c.g_n_UserInfoType, 1);
    EXPECT_TRUE(c.gobj_panel_create_account->activeSelf());
    EXPECT_EQ(c.account().pgAcc_btn_RegUpdate->label, "Update");
    EXPECT_FALSE(c.account().pgAcc_btn_Reset->activeSelf());
    EXPECT_EQ(c.account().pgAcc_IF_username->text, "pat_doe");
    EXPECT_FALSE(c.account().pgAcc_IF_username->interactable);
    EXPECT_EQ(c.account().pgAcc_IF_email->text, "pat@example.com");
    // The stored texts are turned back into dropdown positions. The region is searched among the
    // options, and "05/03/100" becomes day 4, month 2 and year 50, the exact reverse of what the
    // registration writes.
    EXPECT_EQ(c.pgAcc_DD_Region->value, 5);
    EXPECT_EQ(c.account().pgAcc_DD_Gender->value, 1);
    EXPECT_EQ(c.account().pgAcc_DD_Day->value, 4);
    EXPECT_EQ(c.account().pgAcc_DD_Month->value, 2);
    EXPECT_EQ(c.account().pgAcc_DD_Year->value, 50);

    // The reset of an update empties the password only.
    c.account().pgAcc_IF_password->text = "x";
    // The Reset button is inactive in this form, so its handler is called directly. The name has
    // to survive because the field is locked: once emptied, the user could not type it again.
    c.account().onClick_pgAcc_Reset();
    EXPECT_EQ(c.account().pgAcc_IF_password->text, "");
    EXPECT_EQ(c.account().pgAcc_IF_username->text, "pat_doe");

    c.account().pgAcc_IF_password->text = "secret1";
    c.account().onClick_pgAcc_RegGo();
    // An update only raises the request flag here and leaves the sending to a later frame, unlike
    // a new registration. The birthday is built again from the dropdowns and must come out as it
    // was loaded, or saving without a change would alter the account.
    EXPECT_TRUE(c.g_b_Req_Reg_Update);
    EXPECT_EQ(c.g_str_Birthday, "05/03/100");
    c.account().onClick_pgAcc_Exit();
    EXPECT_FALSE(c.gobj_panel_create_account->activeSelf());

    // An unknown country or gender leaves option 0; a broken birthday leaves the defaults.
    c.g_str_Country = "Atlantis";
    c.g_str_Gender = "?";
    c.g_str_Birthday = "garbage";
    c.g_n_ImagePicker_SelectDone = 0;
    c.account().pgAcc_img_Photo->texture.reset();
    // The form is opened a second time on purpose. The year dropdown still holds 50 from the first
    // opening, so getting 40 proves that the defaults are set again before the birthday is read,
    // and that a failed read does not leave the old date standing.
    c.account().onClick_Set_Account();
    EXPECT_FALSE(c.account().pgAcc_img_Photo->texture);
    EXPECT_EQ(c.pgAcc_DD_Region->value, 0);
    EXPECT_EQ(c.account().pgAcc_DD_Gender->value, 0);
    EXPECT_EQ(c.account().pgAcc_DD_Year->value, 40);
}

// A user who is known by a mobile number needs a display name only. The frame that runs with menu
// "3", a number and the new-user flag opens the account panel while the main panel stays shown.
TEST_F(AccountForm, VerifiedMobileUserGetsTheDisplayNameForm) {
    c.g_str_sfactr_MSISDN = "60123456789";
    c.g_b_sfactr_NewUser = true;
    c.g_str_Username = "Mobile Pat";
    c.g_str_Menu_Cur = "3";
    t.frames(1);
    ASSERT_TRUE(c.gobj_panel_create_account->shown());
    EXPECT_TRUE(c.gobj_panel_main->shown());
    EXPECT_EQ(t.text("pgAcc_tex_username"), "Display Name:");
    EXPECT_EQ(c.account().pgAcc_IF_username->text, "Mobile Pat");
    EXPECT_FALSE(c.account().pgAcc_IF_password->shown());
    EXPECT_FALSE(c.account().pgAcc_IF_email->shown());
    EXPECT_FALSE(c.account().pgAcc_tex_email->shown());
    EXPECT_EQ(c.account().pgAcc_btn_RegUpdate->label, "Update");

    // "M;P" has exactly 3 characters, so it passes the length check and fails on the semicolon
    // alone. The request flag must stay down, as the corrected name below is what raises it.
    t.type("pgAcc_IF_username", "M;P");
    t.press("pgAcc_btn_RegUpdate");
    EXPECT_EQ(t.text("pgAcc_tex_username"), "User Name [ Do not allow =,:;' ]");
    EXPECT_FALSE(c.g_b_Req_sFactr_Info_Update);
    t.type("pgAcc_IF_username", "Mobile Pat");
    t.press("pgAcc_btn_RegUpdate");
    // This form raises a request flag of its own, not the g_b_Req_Reg_Update of the ordinary
    // update.
    EXPECT_TRUE(c.g_b_Req_sFactr_Info_Update) << "no password or e-mail is asked for";

    t.press("pgAcc_btn_Exit");
    EXPECT_FALSE(c.gobj_panel_create_account->shown());
    EXPECT_FALSE(c.g_b_sfactr_NewUser);

    // The ordinary registration form afterwards has its password and e-mail fields back.
    c.g_str_sfactr_MSISDN.clear();
    c.g_str_Menu_Cur = "0";
    t.frames(1);
    t.press("pghm_btn_reg");
    t.frames(1);
    EXPECT_TRUE(c.account().pgAcc_IF_password->shown());
    EXPECT_TRUE(c.account().pgAcc_IF_email->shown());
    EXPECT_EQ(t.text("pgAcc_tex_username"), "User Name");
}

// This test builds its apps itself because it needs two of them, one after the other, on the same
// directory. The inner block ends the first app before the second one starts and reads the saved
// switches.
TEST(SettingsToggles, SaveAndRefresh) {
    TempDir dir;
    {
        ScreensApp t(dir.path());
        ASSERT_TRUE(t.ok);
        auto& c = t.core();
        auto* sfx = t.eng().component<vn_sfx_music>();
        c.g_str_Menu_Cur = "3";
        t.frames(1);
        t.press("plbtn_btn_setting");
        EXPECT_TRUE(c.gobj_panel_setting->shown());
        // Opening the settings stops the game's clock by setting the time scale to 0. Each way out
        // has to set it back to 1; here that is Close, and the logout test checks the same for its
        // button.
        EXPECT_EQ(t.eng().time().timeScale, 0.0f);
        EXPECT_EQ(c.account().pgSet_btn_SndFX->sprite, "btn/button_on");
        EXPECT_EQ(c.account().pgSet_btn_Music->sprite, "btn/button_on");
        EXPECT_EQ(t.text("pgSet_tex_FB"), "Disconnected");

        // A request is put in place first so that the cancelling can be seen: 4 must turn into
        // -99. Without this, an effect asked for just before the switch went off could still be
        // played.
        sfx->g_nReqPlay_SFX_static = 4;
        t.press("pgSet_btn_SndFX");
        EXPECT_EQ(c.g_n_SoundPlayAllow, 0);
        EXPECT_EQ(sfx->g_nReqPlay_SFX_static, -99) << "a pending effect is cancelled";
        EXPECT_EQ(c.account().pgSet_btn_SndFX->sprite, "btn/button_off");
        t.press("pgSet_btn_Music");
        EXPECT_EQ(c.g_n_MusicPlayAllow, 0);
        EXPECT_EQ(sfx->g_nReqPlay_Music_static, -99);
        EXPECT_EQ(c.account().pgSet_btn_Music->sprite, "btn/button_off");
        // Switching music on asks for the track in g_n_LastPlayMusicID, so the test sets it to 1
        // and expects the request to change from -99 to 1.
        sfx->g_n_LastPlayMusicID = 1;
        t.press("pgSet_btn_Music");
        EXPECT_EQ(sfx->g_nReqPlay_Music_static, 1) << "music comes back with the last track";
        // The third press turns music off again, so that the restart below finds both switches at
        // 0.
        t.press("pgSet_btn_Music");

        // Linked accounts and the hoop.
        t.eng().component<qel_fb_work>()->g_n_login = 50;
        t.eng().component<qel_tt_work>()->g_nSocialStep = 60; // the Twitter row follows the step
        t.press("pgSet_btn_Close");
        EXPECT_FALSE(c.gobj_panel_setting->shown());
        EXPECT_EQ(t.eng().time().timeScale, 1.0f);
        EXPECT_EQ(t.text("pgSet_tex_FB"), "Connected");
        EXPECT_EQ(c.account().pgSet_btn_FB->sprite, "btn/button_bar_3w");
        EXPECT_EQ(t.text("pgSet_tex_TT"), "Connected");
        // The test does not set the state of the hoop, so the expected text is worked out from
        // g_n_BluetoothConnect, where 2 means connected.
        EXPECT_EQ(t.text("pgSet_tex_BLE"),
                  t.eng().component<vn_ble_core>()->g_n_BluetoothConnect == 2 ? "Connected" : "Disconnected");
    }
    // Both switches survive a restart.
    ScreensApp again(dir.path());
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.core().g_n_SoundPlayAllow, 0);
    EXPECT_EQ(again.core().g_n_MusicPlayAllow, 0);
}

// Logout has to clean up in several places: the core's account fields, the form's widgets, the
// sound, the Facebook login and the hoop. Every value set up here differs from the one expected
// afterwards, so a step left out of the logout shows up as a failure.
TEST_F(SettingsPage, LogoutReturnsHomeWithTheAccountCleared) {
    auto* ble = t.eng().component<vn_ble_core>();
    auto* sfx = t.eng().component<vn_sfx_music>();
    c.g_str_GID = "G12345";
    c.g_str_Username = "pat_doe";
    c.g_n_GameMode = 1;
    c.g_n_ImagePicker_SelectDone = 1;
    c.g_n_GetAchieveDone = 2;
    c.g_lis_AchieveDoneUser.push_back({1, 0, 1});
    c.g_ACH_nTotalScore = 500;
    sfx->g_n_LastPlayMusicID = 1;
    t.eng().component<qel_fb_work>()->g_n_login = 50;
    c.g_str_Menu_Cur = "3";
    t.frames(1);
    // Widgets keep their own text and sprite, apart from the core's fields. Without a separate
    // clearing the next user would find the old name and photo in the form.
    c.account().pgAcc_IF_username->text = "pat_doe";
    c.account().pgAcc_btn_ImgPicker->sprite = "photo";
    t.press("plbtn_btn_setting");
    ASSERT_EQ(t.eng().time().timeScale, 0.0f);
    t.press("pgSet_btn_Logout");
    EXPECT_EQ(t.eng().time().timeScale, 1.0f) << "the home page is not left frozen";
    EXPECT_EQ(c.g_str_GID, "");
    EXPECT_EQ(c.g_str_Menu_Cur, "0");
    EXPECT_EQ(c.g_n_GameMode, -1);
    EXPECT_TRUE(c.g_lis_AchieveDoneUser.empty());
    EXPECT_EQ(c.g_n_GetAchieveDone, 0);
    EXPECT_EQ(c.g_n_ImagePicker_SelectDone, 0);
    EXPECT_EQ(c.g_ACH_nTotalScore, 0);
    EXPECT_EQ(c.account().pgAcc_btn_ImgPicker->sprite, "pic/button_uploadphoto");
    EXPECT_EQ(c.account().pgAcc_IF_username->text, "");
    EXPECT_EQ(sfx->g_nReqPlay_Music_static, -99);
    // The last track goes back to 0 along with the request, because the music switch asks for that
    // number again and would otherwise bring back track 1.
    EXPECT_EQ(sfx->g_n_LastPlayMusicID, 0);
    EXPECT_EQ(t.eng().component<qel_fb_work>()->g_n_login, 0);
    EXPECT_TRUE(ble->g_b_Req_Clear) << "the hoop's displays are cleared";
    // The press has already set the menu to "0", but the panels on screen follow in the next
    // frame.
    t.frames(1);
    EXPECT_TRUE(c.gobj_panel_homepage->shown());
    EXPECT_FALSE(c.gobj_panel_setting->shown());
}

// Both buttons must lead to the same state, so one loop checks them with the same expectations.
// The state is built up anew in each round, since the first press has already cleared the account
// and the menu.
TEST_F(LostPanels, QuitAndLogoutGoHomeAndUnfreeze) {
    auto* ble = t.eng().component<vn_ble_core>();
    struct Case {
        engine::Panel* panel;
        const char* button;
    };
    const Case cases[] = {{c.gobj_panel_network_broken, "pgNetDis_btn_Quit"},
                          {c.gobj_panel_ble_disconnect, "pgBleDis_btn_Logout"}};
    for (const auto& k : cases) {
        c.g_str_GID = "G12345";
        c.g_str_Menu_Cur = "3.3";
        c.g_n_NetStatus = 1;
        t.frames(1);
        // The panel is opened by hand and the clock slowed to 0.01, in place of a real loss of the
        // connection. Both lost panels are expected to be closed afterwards, whichever one the
        // button belongs to.
        k.panel->SetActive(true);
        t.eng().time().timeScale = 0.01f;
        // The first round leaves this at 1, so it is set to 0 again; otherwise the second button
        // would pass without doing anything.
        ble->g_nClean_ReloadScene = 0;
        t.press(k.button);
        EXPECT_FALSE(c.gobj_panel_network_broken->shown()) << k.button;
        EXPECT_FALSE(c.gobj_panel_ble_disconnect->shown()) << k.button;
        EXPECT_TRUE(c.gobj_panel_homepage->shown()) << k.button;
        EXPECT_FALSE(c.gobj_panel_ranking->shown()) << k.button;
        EXPECT_EQ(t.eng().time().timeScale, 1.0f) << k.button;
        EXPECT_EQ(c.g_n_NetStatus, 0) << k.button;
        EXPECT_EQ(c.g_str_GID, "") << k.button;
        EXPECT_EQ(c.g_str_Menu_Cur, "0") << k.button;
        EXPECT_EQ(c.hmpage_tex_msg->text, "initializing") << k.button;
        EXPECT_EQ(ble->g_nClean_ReloadScene, 1) << k.button;
    }
}

TEST(InviteFriend, OpensWhatsAppWithTheNumberAndBothStoreLinks) {
    TempDir dir;
    ScreensApp t(dir.path(), [](HoopAppOptions& o) {
        o.config.storeUrl = "https://store.example/app?id=1";
        o.config.appStoreUrl = "https://apps.example/id2";
    });
    ASSERT_TRUE(t.ok);
    auto& c = t.core();
    c.g_str_Menu_Cur = "3";
    t.frames(1);
    t.press("plbtn_btn_setting");
    t.press("pgSet_btn_Invite");
    EXPECT_TRUE(c.gobj_panel_InviteFriend->shown());
    // Only the digits may reach the address: 60, 12, 345 and 6789 join to 60123456789. A slash,
    // question mark or # that got through would change the path of the address or cut it short.
    t.type("pgFriend_InputMobileNum", "+60 12-345/../x?y#6789");
    t.press("pgFriend_btn_Invite");
    const auto& urls = t.eng().services().openedUrls();
    ASSERT_FALSE(urls.empty());
    // The whole message is percent-encoded, including the store links inside it. "?id=1" becomes
    // "%3Fid%3D1", so the link's own question mark and equals sign stay part of the text
    // parameter; %0A is a line break.
    EXPECT_EQ(urls.back(),
              "https://wa.me/60123456789?text=Let%27s%20play%20this%20game%20%0AGoogle%20Play%20Link%3A"
              "https%3A%2F%2Fstore.example%2Fapp%3Fid%3D1%20%0A%20App%20Store%20Link%3A"
              "https%3A%2F%2Fapps.example%2Fid2");
    t.press("pgFriend_btn_Reset");
    EXPECT_EQ(c.account().pgFriend_InputMobileNum->text, "");
    t.press("pgFriend_btn_Return");
    EXPECT_FALSE(c.gobj_panel_InviteFriend->shown());
}

} // namespace
