// The logon by a verified number against a scripted service and web server on
// loopback: what the app sends, and what bad or missing replies leave behind.
#include "app/account/account_screens.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/sha256.h"
#include "platform/http/http_client.h"
#include "server/otp_logon.h"
#include "server/server_client.h"
#include "tests/server/server_fixture.h"

namespace {

// The link is percent-encoded as a whole and its text part a second time: "Hi%2520there" must be
// decoded exactly once, to "Hi%20there". A second decoding would put a bare space into the
// address.
const std::string kGoodSession =
    R"({"Result":"100","SessionID":"5e551d","UserSideRefNo":"424242","WhatsAppLink":"http%3A%2F%2F127.0.0.1%3A9%2Fwa%2F5e551d%3Ftext%3DHi%2520there"})";

// An app whose two server bases and verification service all point at one scripted server, so
// every request of the flow can be seen there. The settings are changed in the callback because
// the app reads them when it starts.
struct OtpApp : TestApp {
    explicit OtpApp(const std::filesystem::path& dir, ScriptedServer& s)
        : TestApp(dir, 7, [&](HoopAppOptions& o) {
              o.config.serverBaseProd = s.root();
              o.config.serverBaseDev = s.root();
              o.config.otpBase = s.root();
              o.config.deviceIp = "192.168.1.20";
          }) {
        EXPECT_TRUE(start()) << (errors.empty() ? "" : errors.front());
        frames(2); // the home page is built
    }
    OtpLogon& otp() { return core().otpLogon(); }
    // Runs a routine to its end by turns of waiting for the network and running a frame, as it
    // only goes on during frames. Returns false if it is still running after 300 turns, so callers
    // must check the result.
    bool run(engine::Routine r) {
        auto id = eng().StartCoroutine(std::move(r));
        for (int i = 0; i < 300 && eng().routines().running(id); ++i) {
            eng().waitForIo(0.05);
            frames(1);
        }
        return !eng().routines().running(id);
    }
    // The panel opened and its session request answered.
    void open() {
        // The button starts the request by itself and gives no routine to wait for, so the session
        // id is watched instead. A good reply must be scripted beforehand; otherwise the loop just
        // runs out after 100 turns.
        otp().onHome_BtnsFactr();
        for (int i = 0; i < 100 && core().g_str_sfactr_SessionID.empty(); ++i) {
            eng().waitForIo(0.05);
            frames(1);
        }
    }
};

class OtpLogonTest : public ::testing::Test {
protected:
    ScriptedServer server;
    TempDir dir;
};

TEST_F(OtpLogonTest, ASessionReplyThatIsNotWholeLeavesThePanelWithoutReference) {
    OtpApp t(dir.path(), server);
    const std::string big =
        R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":")" + std::string(1 << 20, 'x') + "\"}";
    // A body that is not JSON, an array instead of an object, an object without the link, a link
    // that decodes to line breaks before its address, and a complete object whose link is a
    // mebibyte long.
    for (const std::string& bad :
         {std::string("not json"), std::string(R"(["SessionID"])"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1"})"),
          std::string(R"({"SessionID":"a","UserSideRefNo":"1","WhatsAppLink":"%0D%0Ahttp"})"), big}) {
        server.reply("auth_smart.php", bad);
        t.otp().onHome_BtnsFactr();
        ASSERT_TRUE(t.run(t.otp().Post_sfactr_init()));
        // The last three bodies do hold a readable session id. It is still not kept, because the
        // three fields are taken together or not at all.
        EXPECT_EQ(t.core().g_str_sfactr_SessionID, "") << bad.substr(0, 60);
        EXPECT_FALSE(t.otp().sfactr_btn_trigger->activeSelf());
        EXPECT_EQ(t.otp().sfactr_tex_refno->text, "");
        EXPECT_TRUE(t.core().gobj_panel_sfactr->activeSelf()) << "refresh or wait";
    }
    server.reply("auth_smart.php", kGoodSession);
    t.open();
    EXPECT_EQ(t.core().g_str_sfactr_SessionID, "5e551d");
    EXPECT_EQ(t.core().g_str_sfactr_Whatsapplink, "http://127.0.0.1:9/wa/5e551d?text=Hi%20there");
    // The number shown is UserSideRefNo, which the player can compare, and not the session id used
    // in the requests.
    EXPECT_EQ(t.otp().sfactr_tex_refno->text, "Your request no. is <424242>.");
    EXPECT_EQ(t.core().sfactr_tex_countdown->text, "(60s)");
    const auto sent = server.posted("auth_smart.php");
    EXPECT_EQ(sent.back(), "AppID=7-5186-0342-8817-465&SecretKey=Lq1XnU7zDf5StF6x");
}

TEST_F(OtpLogonTest, ThePasswordCheckSendsTheHashAndReadsOnlyAWholeAnswer) {
    server.reply("auth_smart.php", kGoodSession);
    OtpApp t(dir.path(), server);
    t.open();
    // The digest is taken over a fixed prefix, the session id 5e551d and the typed 123456, in that
    // order. The form below therefore carries the hash and not the digits, and the same digits
    // give another hash in another session.
    const std::string hash = platform::crypto::sha256Hex("Rk4MvcHn8WyE5e551d123456");

    // "100" without a number, and neither "100" nor "200": nothing happens.
    for (const char* body :
         {R"({"Result":"100"})", R"({"Result":"300","Message":"x"})", "", "<html>100</html>"}) {
        // In the last body "100" appears as plain text, so the result must come from the parsed
        // field and not from a search through the reply.
        server.reply("enquiry_smart.php", body);
        ASSERT_TRUE(t.run(t.otp().Post_sfactr_checkPass("123456")));
        EXPECT_TRUE(t.core().gobj_panel_sfactr->activeSelf()) << body;
        EXPECT_EQ(t.otp().sfactr_tex_msg_return->text, "") << body;
        EXPECT_EQ(t.core().g_str_sfactr_MSISDN, "") << body;
    }
    EXPECT_EQ(server.posted("enquiry_smart.php").back(),
              "AppID=7-5186-0342-8817-465&SessionID=5e551d&HashedOTP=" + hash);
    // Nothing so far was a full confirmation, so the app's own server must not have been asked to
    // log anyone on.
    EXPECT_TRUE(server.posted("post_sfactr_logreg.php").empty());

    server.reply("enquiry_smart.php", R"({"Result":"200","Message":"wrong password"})");
    ASSERT_TRUE(t.run(t.otp().Post_sfactr_checkPass("000000")));
    // The player sees the app's own wording; the Message text from the service is not shown.
    EXPECT_EQ(t.otp().sfactr_tex_msg_return->text, "OTP is incorrect.");
    EXPECT_TRUE(t.core().gobj_panel_sfactr->activeSelf());

    // Verified, but the app's server does not answer: the main panel, not logged on.
    server.reply("enquiry_smart.php", R"({"Result":"100","MSISDN":"60123456789","HashedMSISDN":"ab"})");
    ASSERT_TRUE(t.run(t.otp().Post_sfactr_checkPass("123456")));
    EXPECT_FALSE(t.core().gobj_panel_sfactr->activeSelf());
    EXPECT_TRUE(t.core().gobj_panel_main->activeSelf());
    EXPECT_EQ(t.core().g_str_sfactr_MSISDN, "60123456789");
    // The check starts the logon request as a separate routine, so it may not have been sent when
    // the check itself ends.
    for (int i = 0; i < 30 && server.posted("post_sfactr_logreg.php").empty(); ++i) {
        t.eng().waitForIo(0.05);
        t.frames(1);
    }
    t.frames(5);
    // The number goes out in base64. Eleven digits end in a padding "=", which must be
    // percent-encoded in the form, while the hash is taken over the plain base64 text.
    const std::string id = platform::crypto::base64Encode("60123456789");
    ASSERT_EQ(server.posted("post_sfactr_logreg.php").size(), 1u);
    EXPECT_EQ(server.posted("post_sfactr_logreg.php")[0],
              "ID=" + platform::http::percentEncode(id) + "&hash=" + ServerClient::Md5Sum(id + "vN7hq2Ks9"));
    // Being verified is not being logged on: the id comes only from the app server's reply, and
    // none was scripted.
    EXPECT_EQ(t.core().g_str_GID, "");
}

TEST_F(OtpLogonTest, AnExistingAccountLogsOnWithoutPresenceCheckAndItsFollowUps) {
    OtpApp t(dir.path(), server);
    // Pxy9 server now, Pxy17 a heartbeat a second ago, presence "In": a
    // name logon would refuse it as in use.
    // The reply read at once, so the queue is seen before the dispatcher
    // starts its requests.
    t.otp().sFactr_record_existing(
        replyDoc("GETRECORD_OK", {{"g1d", "",         "MY",       "1",      "2",
                                   "3",   "40",       "7",        "0",      "5000",
                                   "",    "",         "02/03/95", "0",      "0",
                                   "",    "1",        "4999",     "In",     "0",
                                   "0",   "Malaysia", "Female",   "Aminah", std::string(32, 'c')}}));
    // Values are read by position: the score 40 is Pxy6, the rank 7 is Pxy7, the name Pxy23 and
    // the token Pxy24. The record a name logon reads in the app tests for notices has no name and
    // carries its token at Pxy23.
    auto& c = t.core();
    EXPECT_EQ(c.g_str_GID, "g1d");
    EXPECT_EQ(c.g_str_Username, "Aminah");
    EXPECT_EQ(c.server().sessionToken, std::string(32, 'c'));
    EXPECT_EQ(c.g_n_Score_Highest_A, 40);
    EXPECT_EQ(c.g_n_ShowHardwareNeed, 0);
    EXPECT_EQ(c.g_str_Menu_Cur, "3");
    EXPECT_FALSE(c.g_b_sfactr_NewUser);
    EXPECT_EQ(c.plpicrank_tex_rank->text, "Aminah\n World Ranking: 7");
    // Only slots with bReq set hold a waiting request, so the others are passed over.
    std::vector<std::string> queued;
    for (const auto& slot : c.g_lis_SData)
        if (slot.bReq) queued.push_back(slot.sType);
    // The test asks only that each request is queued. Their order and further entries are left
    // open.
    for (const char* want : {"Get_Training", "Get_Achieve", "Get_Player_Rank", "Get_Notice", "Get_Announce",
                             "Post_OSPID", "Post_CheckLadderDone"})
        EXPECT_NE(std::find(queued.begin(), queued.end(), want), queued.end()) << want;
}

TEST_F(OtpLogonTest, TheProfileCompletionClearsTheNewUserOnlyWhenDone) {
    OtpApp t(dir.path(), server);
    server.reply("post_sfactr_logreg.php",
                 replyDoc("CREATERECORD", {{"n3w", "Player1", std::string(32, 'd')}}));
    // A CREATERECORD reply stands for a number seen for the first time. It brings an id, a name
    // given by the server and a token, and the player still has to fill in the profile.
    ASSERT_TRUE(t.run(t.otp().Post_sFactr_LogReg("60123456789")));
    auto& c = t.core();
    EXPECT_TRUE(c.g_b_sfactr_NewUser);
    EXPECT_EQ(c.g_str_Region, "us");
    t.frames(2);
    EXPECT_TRUE(c.gobj_panel_create_account->activeSelf());

    c.g_str_Username = "Aminah";
    // "Existing" is a refusal in a well-formed reply. The flag and the form must stay, or the
    // player would go on with an unfinished profile.
    server.reply("sfactr_updaterecord.php", replyDoc("UPDATERECORD", {{"Existing", "", ""}}));
    ASSERT_TRUE(t.run(t.otp().Post_sFactr_Info_Update()));
    EXPECT_TRUE(c.g_b_sfactr_NewUser);
    EXPECT_TRUE(c.gobj_panel_create_account->activeSelf());
    const std::string posted = server.posted("sfactr_updaterecord.php").back();
    // rfind with position 0 tests for a prefix: it can only match at the very start.
    EXPECT_EQ(posted.rfind("GID=n3w&username=Aminah&", 0), 0u) << posted;
    // The token is the one from the CREATERECORD reply, which shows that it was kept for later
    // requests. The hash covers the player id and the key.
    EXPECT_NE(
        posted.find("&hash=" + ServerClient::Md5Sum("n3wvN7hq2Ks9") + "&session=" + std::string(32, 'd')),
        std::string::npos)
        << posted;

    server.reply("sfactr_updaterecord.php", replyDoc("UPDATERECORD", {{"Done0", "n3w", "MY"}}));
    ASSERT_TRUE(t.run(t.otp().Post_sFactr_Info_Update()));
    EXPECT_FALSE(c.g_b_sfactr_NewUser);
    EXPECT_FALSE(c.gobj_panel_create_account->activeSelf());
    // The name is the one typed into the profile, not the "Player1" the server gave. The rank is 0
    // because a new account has none yet.
    EXPECT_EQ(c.plpicrank_tex_rank->text, "Aminah\n World Ranking: 0");
    // The next build of the main menu leaves the form closed.
    t.go("0");
    // Leaving for "0" and coming back makes the main menu build again, which is the moment a flag
    // still set would open the form.
    t.go("3");
    EXPECT_FALSE(c.gobj_panel_create_account->activeSelf());
}

TEST_F(OtpLogonTest, LogoutForgetsThatTheNumberStillNeedsItsProfile) {
    OtpApp t(dir.path(), server);
    server.reply("post_sfactr_logreg.php",
                 replyDoc("CREATERECORD", {{"n3w", "Player1", std::string(32, 'd')}}));
    ASSERT_TRUE(t.run(t.otp().Post_sFactr_LogReg("60123456789")));
    ASSERT_TRUE(t.core().g_b_sfactr_NewUser);
    // If the flag outlived the logout, the profile form would open over the main menu for whoever
    // comes next, with no account behind it.
    t.core().account().Logout();
    EXPECT_FALSE(t.core().g_b_sfactr_NewUser);
    EXPECT_EQ(t.core().g_str_sfactr_MSISDN, "");
    t.frames(2);
    EXPECT_FALSE(t.core().gobj_panel_create_account->activeSelf());
}

} // namespace
