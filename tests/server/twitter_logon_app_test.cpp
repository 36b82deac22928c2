// The Twitter logon in whole apps against the stand-in web server and the
// real hoop-social on loopback: the logon page's button, the user's pick on
// the sign-in page, the watch's messages, the account the web server binds
// to the Twitter id, the own picture, the friends lists, and a forged token
// pair that changes nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>

#include "app/account/account_screens.h"
#include "app/challenges/challenge_screens.h"
#include "app/image_picker_core.h"
#include "peers/social/social_server.h"
#include "platform/http/http_client.h"
#include "platform/image/image_codec.h"
#include "platform/social/social_client.h"
#include "server/challenge_requests.h"
#include "server/picture_transfers.h"
#include "server/qel_fb_work.h"
#include "server/qel_tt_work.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

// The platform and the web server that asks it, shared by several apps.
struct Services {
    Services() {
        social = std::make_unique<social::SocialServer>(social::Options{}, social::AccountBook::builtIn());
        std::string error;
        EXPECT_TRUE(social->start(&error)) << error;
        webserver::Options o;
        o.key = AppConfig{}.requestKey;
        o.socialBase = social->base();
        webserver::Settings s;
        s.passwordIterations = 1000;
        web = std::make_unique<webserver::WebServer>(o, s);
        EXPECT_TRUE(web->start(&error)) << error;
    }
    std::unique_ptr<social::SocialServer> social;
    std::unique_ptr<webserver::WebServer> web;
};

struct TwitterApp : ServerApp {
    TwitterApp(const std::filesystem::path& dir, Services& s)
        : ServerApp(dir, s.web->root(), "Prod",
                    [&](HoopAppOptions& o) { o.config.socialBase = s.social->base(); }),
          services(s) {}

    qel_tt_work& tt() { return *eng().component<qel_tt_work>(); }
    template <class Done> bool settle(Done done, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            eng().waitForIo(0.02);
            frames(1);
        }
        return done();
    }
    // The logon page's Twitter button and the user's pick on the page the
    // app opened; the texts the logon message line showed, in order.
    std::vector<std::string> twitterLogon(const std::string& screenName) {
        std::vector<std::string> shown;
        go("1");
        const size_t pages = eng().services().openedUrls().size();
        eng().fire(*widget<engine::Button>("pgLgn_btn_TT"), {});
        EXPECT_TRUE(settle([&] { return eng().services().openedUrls().size() > pages; }));
        EXPECT_EQ(services.social->service().pickForNewest(screenName), social::PickOutcome::Done);
        auto note = [&] {
            if (shown.empty() || shown.back() != text("tex_logon_msg"))
                shown.push_back(text("tex_logon_msg"));
            return core().g_str_GID.size() > 3;
        };
        EXPECT_TRUE(settle(note)) << logText();
        EXPECT_TRUE(settle([&] { return core().server().Http().pending() == 0; }));
        return shown;
    }
    void logout() {
        core().account().Logout();
        settle([&] { return core().server().Http().pending() == 0; });
    }

    Services& services;
};

std::vector<std::string> names(const std::vector<clsDat_Person>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.sName);
    return out;
}

TEST(TwitterLogon, CreatesTheAccountOnFirstLogonFindsItOnTheSecondAndShowsTheOwnPicture) {
    Services s;
    TempDir dir;
    TwitterApp t(dir.path(), s);
    auto& c = t.core();

    const auto shown = t.twitterLogon("alice_hoops");
    const auto waiting = std::find(shown.begin(), shown.end(), "Waiting...( 27 )");
    const auto retrieving = std::find(shown.begin(), shown.end(), "Retrieving the data from server");
    ASSERT_NE(waiting, shown.end()) << ::testing::PrintToString(shown);
    ASSERT_NE(retrieving, shown.end()) << ::testing::PrintToString(shown);
    EXPECT_LT(waiting, retrieving);
    EXPECT_EQ(t.text("tex_logon_msg"), "") << "the check's reply clears it";

    const std::string gid = c.g_str_GID;
    EXPECT_EQ(gid.size(), 16u);
    EXPECT_EQ(c.g_n_LogonType, 3);
    EXPECT_EQ(c.g_str_Username, "alice_hoops");
    EXPECT_EQ(c.g_str_Country, "Singapore");
    EXPECT_EQ(c.g_str_Region, "SG");
    EXPECT_EQ(c.server().sessionToken.size(), 32u);
    EXPECT_EQ(t.tt().g_n_login, 50);
    EXPECT_EQ(t.tt().g_nSocialStep, 50);
    EXPECT_NE(t.tt().g_str_Msg.find("followersrequest"), std::string::npos);
    // The followers request filled the list again after the check cleared it.
    ASSERT_TRUE(t.settle([&] { return t.tt().g_lis_friends.size() == 2; }));
    EXPECT_TRUE(t.tt().Is_Friend("1002"));
    EXPECT_FALSE(t.tt().Is_Friend("1004"));
    t.frames(2);
    EXPECT_EQ(c.g_str_Menu_Cur, "3.9");
    EXPECT_TRUE(c.gobj_panel_main->shown());

    // The own picture is the account's picture on the platform.
    EXPECT_EQ(t.tt().g_str_User_Profile, s.social->base() + "pictures/1001.png");
    ASSERT_TRUE(t.settle([&] { return t.eng().component<ImagePickerCore>()->OwnTexture().width > 0; }));
    httplib::Client raw("127.0.0.1", s.social->port());
    auto png = raw.Get("/pictures/1001.png");
    ASSERT_TRUE(png && png->status == 200);
    const std::vector<std::uint8_t> bytes(png->body.begin(), png->body.end());
    const auto expected = platform::image::decodeImage(bytes, nullptr);
    ASSERT_TRUE(expected);
    const auto own = t.eng().component<ImagePickerCore>()->OwnTexture();
    EXPECT_EQ(own.width, expected->width);
    EXPECT_TRUE(own.rgba == expected->rgba);

    c.account().Setting_Menu_Update();
    EXPECT_EQ(t.text("pgSet_tex_TT"), "Connected");

    // Alice enters the arcade ladder before she logs out.
    c.g_n_LD_Score = 42;
    c.g_str_BestACProcess = "1_0.8_1@2_1.6_2@";
    ASSERT_TRUE(t.run(c.challengeRequests().Post_LDAC_AC()));

    t.logout();
    EXPECT_EQ(t.tt().g_n_login, 0);
    EXPECT_EQ(c.g_str_GID, "");
    EXPECT_EQ(c.g_nLDAC_Score, 0);
    c.account().Setting_Menu_Update();
    EXPECT_EQ(t.text("pgSet_tex_TT"), "Disconnected");

    t.twitterLogon("alice_hoops");
    EXPECT_EQ(c.g_str_GID, gid) << "the same account, found by its Twitter id";
    EXPECT_TRUE(t.settle([&] { return c.g_nLDAC_Score == 42; })) << "the logon brings the ladder state back";
}

TEST(TwitterLogon, AForgedTokenPairChangesNothing) {
    Services s;
    TempDir dir;
    TwitterApp t(dir.path(), s);
    auto& c = t.core();
    t.go("1");
    // What a tampered client would send: alice's id and name, a made-up pair.
    auto& tt = t.tt();
    tt.g_str_User_ID = "1001";
    tt.g_str_User_Name = "alice_hoops";
    tt.g_str_AccTokenKey = "1001-0123456789abcdef0123456789abcdef";
    tt.g_str_AccTokenSecKey = "0123456789abcdef0123456789abcdef01234567";
    ASSERT_TRUE(t.run(c.server().Post_TT()));
    ASSERT_TRUE(t.run(c.pictures().Post_Get_TT_Profile_Image()));
    EXPECT_EQ(c.g_str_GID, "");
    EXPECT_EQ(c.server().sessionToken, "");
    EXPECT_EQ(c.g_str_Menu_Cur, "1");
    EXPECT_EQ(tt.g_str_User_Profile, "");
    EXPECT_EQ(t.eng().component<ImagePickerCore>()->OwnTexture().width, 0);
    EXPECT_NE(t.logText().find("no picture address (403)"), std::string::npos);

    // A sign-in the user cancels on the page: its message, no logon.
    const size_t pages = t.eng().services().openedUrls().size();
    t.eng().fire(*t.widget<engine::Button>("pgLgn_btn_TT"), {});
    ASSERT_TRUE(t.settle([&] { return t.eng().services().openedUrls().size() > pages; }));
    ASSERT_EQ(s.social->service().cancelNewest(), social::PickOutcome::Done);
    ASSERT_TRUE(t.settle([&] { return !tt.g_str_Error.empty(); }));
    t.frames(1);
    EXPECT_EQ(t.text("tex_logon_msg"), "The Twitter sign-in was cancelled.");
    EXPECT_EQ(c.g_str_GID, "");
}

// Alice follows bob and cara (not dan); bob and cara have logged on with
// Twitter before, so do dan and a password player.
struct FriendsFixture {
    Services s;
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<TwitterApp>> apps;
    TwitterApp& logon(const std::string& name, int arcade) {
        dirs.push_back(std::make_unique<TempDir>());
        apps.push_back(std::make_unique<TwitterApp>(dirs.back()->path(), s));
        TwitterApp& t = *apps.back();
        t.twitterLogon(name);
        EXPECT_GT(t.core().g_str_GID.size(), 3u) << name;
        if (arcade > 0) {
            EXPECT_TRUE(t.run(t.core().server().Post_Score("AC", arcade, arcade)));
            t.core().g_n_Score_Highest_A = arcade;
        }
        return t;
    }
};

// The opponents' friends tab sends the friends-only filter, the ranking's
// the friends and the player; dan has an account but alice does not follow
// him.
TEST(TwitterLogon, ChallengeFriendsTabListsExactlyTheFriendsWithAccounts) {
    FriendsFixture f;
    f.logon("bob_dunks", 300);
    f.logon("cara_swish", 120);
    f.logon("dan_rebound", 200);
    TwitterApp& alice = f.logon("alice_hoops", 150);
    auto& c = alice.core();
    ASSERT_TRUE(alice.settle([&] { return alice.tt().g_lis_friends.size() == 2; }));

    ASSERT_TRUE(alice.run(c.challengeRequests().Get_OtherPlayerAC("TTSel")));
    // Opponents come by their last heartbeat, which of the two is later
    // depends on the run: the set is what counts.
    auto listed = names(c.g_lis_DatPerson_World);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"bob_dunks", "cara_swish"}));

    // The world list: the friends' rows are the ones the screen tints red.
    ASSERT_TRUE(alice.run(c.challengeRequests().Get_OtherPlayerAC("none")));
    std::vector<std::string> friends;
    for (const auto& r : c.g_lis_DatPerson_World)
        if (alice.tt().Is_Friend(r.sTTID)) friends.push_back(r.sName);
    std::sort(friends.begin(), friends.end());
    EXPECT_EQ(friends, (std::vector<std::string>{"bob_dunks", "cara_swish"}));
    EXPECT_EQ(c.g_lis_DatPerson_World.size(), 3u);
    // The rows as the screen binds them: the friends' "Challenge" red.
    auto* list = alice.eng().scene().findAs<engine::ListView>("OfflineListAdapter");
    ASSERT_NE(list, nullptr);
    c.challengeScreens().onClick_pgMain_Offline(); // the world tab asks for the same list
    ASSERT_TRUE(alice.settle([&] { return list->count() == 3; }));
    for (int i = 0; i < 3; ++i) {
        engine::Widget* row = list->RowFor(i);
        ASSERT_NE(row, nullptr);
        const auto& p = c.g_lis_DatPerson_World[static_cast<size_t>(i)];
        const bool red = row->child("ButtonChall")->color == engine::Color::red();
        EXPECT_EQ(red, p.sName != "dan_rebound") << p.sName;
    }
}

TEST(TwitterLogon, RankingFriendsTabListsTheFriendsWithAccountsAndThePlayer) {
    FriendsFixture f;
    f.logon("bob_dunks", 300);
    f.logon("cara_swish", 120);
    f.logon("dan_rebound", 200);
    TwitterApp& alice = f.logon("alice_hoops", 150);
    auto& c = alice.core();
    ASSERT_TRUE(alice.settle([&] { return alice.tt().g_lis_friends.size() == 2; }));
    ASSERT_TRUE(alice.run(c.server().Get_Rank("AC_High", "AC_HighTime", "TTSel")));
    std::vector<std::string> listed;
    for (const auto& r : c.g_lis_DatRank)
        listed.push_back(r.sName);
    EXPECT_EQ(listed, (std::vector<std::string>{"bob_dunks", "alice_hoops", "cara_swish"}));
}

TEST(FacebookGlue, NobodyIsSignedInAndTheFocusReportFreezesTheGameClock) {
    TempDir dir;
    ServerApp t(dir.path(), "");
    auto& fb = *t.eng().component<qel_fb_work>();
    fb.g_n_login = 50;
    fb.g_str_User_ID = "4242";
    fb.Act_Login();
    EXPECT_EQ(fb.g_n_login, 0);
    EXPECT_EQ(fb.g_str_User_ID, "");
    EXPECT_FALSE(fb.Act_Check_Valid_ID());
    EXPECT_EQ(fb.Act_Get_ID(), "");
    fb.OnFocusChanged(false);
    EXPECT_EQ(t.eng().time().timeScale, 0.0f);
    fb.OnFocusChanged(true);
    EXPECT_EQ(t.eng().time().timeScale, 1.0f);
    const std::string log = t.logText();
    EXPECT_NE(log.find("FB OnFocusChanged: False"), std::string::npos);
    EXPECT_NE(log.find("FB OnFocusChanged: True"), std::string::npos);
}

} // namespace
