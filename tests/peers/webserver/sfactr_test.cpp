// The logon by a verified mobile number: the web server takes a number only
// when the real hoop-otp (in process, on loopback) confirms that it verified
// it within the last 5 minutes.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "peers/otp/otp_server.h"
#include "peers/webserver/number_verifier.h"
#include "platform/crypto/sha256.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

constexpr const char* kCheckSecret = "s2s-check-secret";

// Runs two servers: the one that sends and checks passwords, and the web server that asks it
// whether a number was verified. Both get the same check secret, and the first has its own clock.
class SfactrTest : public WebServerTest {
protected:
    // The number service starts first because its address is known only then and has to be in the
    // options before startServer.
    void SetUp() override {
        otpOptions.checkSecret = kCheckSecret;
        otpServer = std::make_unique<otp::OtpServer>(otpOptions, otpClock);
        std::string error;
        ASSERT_TRUE(otpServer->start(&error)) << error;
        options.key = kKey;
        options.otpCheckBase = otpServer->base();
        options.otpCheckSecret = kCheckSecret;
        startServer();
    }

    // What the player and the app do with the service: open a session, send
    // it from `number`, check the right password.
    void verify(const std::string& number) {
        httplib::Client c("127.0.0.1", otpServer->port());
        auto opened =
            c.Post("/v1.7/auth_smart.php", "AppID=" + otpOptions.appId + "&SecretKey=" + otpOptions.secretKey,
                   "application/x-www-form-urlencoded");
        // An ASSERT here leaves only this helper; the test goes on, and its next check fails in
        // turn.
        ASSERT_TRUE(opened);
        const auto session = nlohmann::json::parse(opened->body)["SessionID"].get<std::string>();
        // Stands for the message sent from the phone; the result carries the password that the
        // player would then type into the app.
        const auto sent = otpServer->send(number);
        ASSERT_EQ(sent.result, otp::SendResult::Sent);
        // The password is not sent itself but as a digest of prefix, session and password, in that
        // order, which ties it to this session.
        const std::string hashed =
            platform::crypto::sha256Hex(otpOptions.hashPrefix + session + sent.password);
        auto checked = c.Post("/v1.7/enquiry_smart.php",
                              "AppID=" + otpOptions.appId + "&SessionID=" + session + "&HashedOTP=" + hashed,
                              "application/x-www-form-urlencoded");
        ASSERT_TRUE(checked);
        ASSERT_NE(checked->body.find("\"100\""), std::string::npos) << checked->body;
    }

    // The number travels in base64, and the hash covers that encoded text, not the plain digits.
    Answer logreg(const std::string& number, const char* base = kProd) {
        const std::string id = base64(number);
        return signedPost("post_sfactr_logreg.php", {{"ID", id}}, {"ID"}, base);
    }

    // The token is passed in by the caller, so that a test can send a wrong one or one of another
    // account.
    Answer complete(const std::string& gid, const std::string& name, const std::string& token,
                    const char* base = kProd) {
        return signedPost("sfactr_updaterecord.php",
                          {{"GID", gid},
                           {"username", name},
                           {"country", "Malaysia"},
                           {"gender", "Female"},
                           {"birthday", "02/03/95"},
                           {"imagepicked", "0"},
                           {"session", token}},
                          {"GID"}, base);
    }

    static void expectNoMarker(const Answer& a) {
        for (const auto& m : allMarkers())
            EXPECT_FALSE(a.has(m)) << m << " in " << a.body;
    }

    // Shared with the number service, so moving it ages a verification without touching the
    // sessions of the web server.
    std::shared_ptr<peers::ManualClock> otpClock = std::make_shared<peers::ManualClock>();
    otp::Options otpOptions;
    std::unique_ptr<otp::OtpServer> otpServer;
};

TEST_F(SfactrTest, NewNumberCreatesAnAccountThatTheSameNumberFindsAgainUnderBothBases) {
    verify("60123456789");
    const Answer created = logreg("60123456789");
    ASSERT_TRUE(created.has("CREATERECORD")) << created.body;
    const std::string gid = created.at(0, 0);
    // A new account answers with its id in field 0 and its session token in field 2; the profile
    // is still to be filled in by complete.
    const std::string token = created.at(0, 2);
    EXPECT_EQ(gid.size(), 16u);
    EXPECT_EQ(token.size(), 32u);

    const Answer done = complete(gid, "Aminah", token);
    ASSERT_TRUE(done.has("UPDATERECORD")) << done.body;
    EXPECT_EQ(done.at(0, 0), "Done0");
    EXPECT_EQ(done.at(0, 2), "MY");

    // There is no second verify call, so one verification can serve more than one logon while it
    // is recent. The other base finds the same account.
    const Answer again = logreg("60123456789", kDev);
    ASSERT_TRUE(again.has("GETRECORD_OK")) << again.body;
    EXPECT_EQ(again.at(0, 0), gid);
    EXPECT_EQ(again.at(0, 21), "Malaysia");
    // This record is one longer than that of a name logon: the name takes field 23 and the token
    // moves to 24.
    EXPECT_EQ(again.at(0, 23), "Aminah");
    EXPECT_EQ(again.at(0, 24).size(), 32u) << "a new session token";
    EXPECT_NE(again.at(0, 24), token);

    // The account has no password: the name logon never reaches it.
    EXPECT_TRUE(login("Aminah", "anything").has("GETRECORD_EMPTY"));
}

TEST_F(SfactrTest, ForgedLogonForAnUnverifiedNumberGetsNoMarkerAndCreatesNothing) {
    // Another number is verified first, so the service does hold a verification and the refusal
    // has to come from comparing the numbers.
    verify("60111111111");
    const Answer forged = logreg("60122222222"); // signed with the shared key, never verified
    EXPECT_EQ(forged.status, 403);
    expectNoMarker(forged);
    verify("60122222222");
    // CREATERECORD and not GETRECORD_OK proves that the forged attempt left no account behind.
    EXPECT_TRUE(logreg("60122222222").has("CREATERECORD")) << "nothing was bound before";

    // Malformed numbers are refused before the service is asked.
    for (const std::string bad : {"", "123", "6012345678901234", "+60123456789", "60 1234", "6012\n3456"}) {
        const Answer a = logreg(bad);
        EXPECT_EQ(a.status, 400) << bad;
        expectNoMarker(a);
    }
}

TEST_F(SfactrTest, AVerificationCountsForFiveMinutesOnly) {
    verify("60133333333");
    // Moves 301 seconds, just past the limit of 300, on the clock of the number service.
    otpClock->advance(std::chrono::minutes(5) + std::chrono::seconds(1));
    const Answer late = logreg("60133333333");
    EXPECT_EQ(late.status, 403);
    expectNoMarker(late);
}

TEST_F(SfactrTest, WithoutTheServiceOrWithTheWrongSecretNoNumberIsTaken) {
    // The number is properly verified, so the refusals below come from the link between the two
    // servers: first a wrong secret, then a stopped service, then no address.
    verify("60144444444");
    options.otpCheckSecret = "wrong";
    startServer();
    expectNoMarker(logreg("60144444444"));
    otpServer->stop();
    // Puts the right secret back, so that the stopped service is the one thing wrong in this step.
    // The web server is started again after each change to take up the new options.
    options.otpCheckSecret = kCheckSecret;
    startServer();
    expectNoMarker(logreg("60144444444"));
    options.otpCheckBase.clear();
    startServer();
    expectNoMarker(logreg("60144444444"));
}

TEST_F(SfactrTest, ProfileCompletionNeedsTheSessionAndANumberAccount) {
    verify("60155555555");
    const Answer created = logreg("60155555555");
    ASSERT_TRUE(created.has("CREATERECORD"));
    const std::string gid = created.at(0, 0);
    // The made-up token has the right length but was not issued, so it is refused with 403 before
    // anything about the profile is answered.
    const Answer noSession = complete(gid, "Mallory", std::string(32, 'a'));
    EXPECT_EQ(noSession.status, 403);
    expectNoMarker(noSession);

    // A name-and-password account is not completed here, even with its own session.
    const std::string other = registerPlayer("bob", "secret1");
    // Here the session is good, so the reply carries the marker, and the kind of account is
    // refused in the record instead.
    const Answer notMobile = complete(other, "Bobby", sessions[other]);
    ASSERT_TRUE(notMobile.has("UPDATERECORD"));
    EXPECT_EQ(notMobile.at(0, 0), "Invalid");

    const std::string token = created.at(0, 2);
    // A taken name gives "Existing", while a semicolon or a name of two letters gives "Invalid".
    // None of these uses up the session: the last call succeeds with the same token under the
    // other base.
    EXPECT_EQ(complete(gid, "bob", token).at(0, 0), "Existing");
    EXPECT_EQ(complete(gid, "no;pe", token).at(0, 0), "Invalid");
    EXPECT_EQ(complete(gid, "ab", token).at(0, 0), "Invalid");
    EXPECT_EQ(complete(gid, "Carol", token, kDev).at(0, 0), "Done0");
}

TEST(VerifiedReply, OnlyAFullConfirmationOfTheSameRecentNumberCounts) {
    // An age of 0 counts but 300 does not, so the window ends just before five full minutes. The
    // other refusals are a negative or fractional age, another number, "true" as a string, missing
    // fields, and text that is empty, cut off or not an object.
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {R"({"verified":true,"msisdn":"601","secondsAgo":12})", true},
        {R"({"verified":true,"msisdn":"601","secondsAgo":0})", true},
        {R"({"verified":true,"msisdn":"601","secondsAgo":300})", false},
        {R"({"verified":true,"msisdn":"601","secondsAgo":-1})", false},
        {R"({"verified":true,"msisdn":"601","secondsAgo":1.5})", false},
        {R"({"verified":true,"msisdn":"602","secondsAgo":1})", false},
        {R"({"verified":"true","msisdn":"601","secondsAgo":1})", false},
        {R"({"verified":false,"msisdn":"601"})", false},
        {R"({"verified":true,"msisdn":"601"})", false},
        {R"([true])", false},
        {"", false},
        {"{", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webserver::readVerifiedReply(c.body, "601"), c.ok) << c.body;
}

} // namespace
} // namespace webtest
