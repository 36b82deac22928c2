// The page the WhatsApp link opens, and the server-to-server check.
#include <chrono>

#include "peers/otp/page.h"
#include "tests/peers/otp/otp_fixture.h"

namespace otptest {
namespace {

using namespace std::chrono_literals;

// The text holds the five characters that HTML gives a meaning to, and it is passed for each
// argument of the three pages. The raw forms must appear nowhere, which covers the arguments
// together; the escaped form must appear at least once.
TEST(OtpPage, EscapesEverythingItShows) {
    const std::string evil = "<script>alert('x')</script>&\"";
    for (const std::string& page :
         {otp::numberPage(evil, evil, evil), otp::passwordPage(evil, evil, evil), otp::closedPage(evil)}) {
        EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
        EXPECT_EQ(page.find("'x'"), std::string::npos) << page;
        EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"), std::string::npos);
    }
}

class OtpPageHttp : public OtpTest {};

// Neither a refused number nor an unknown id may come back as live markup in the error page.
TEST_F(OtpPageHttp, RefusedNumbersAndUnknownSessionsShowNoMarkup) {
    const Session s = open();
    // All four go to the same session, and each must get 400. A 410 would mean that a bad number
    // had closed it.
    for (const std::string& bad :
         std::vector<std::string>{"<img src=x onerror=alert(1)>", "12", "", "60 12 34"}) {
        const Answer a = sendFromPage(s, bad);
        EXPECT_EQ(a.status, 400) << bad;
        EXPECT_EQ(a.body.find("<img"), std::string::npos);
        EXPECT_EQ(a.body.find("id=\"password\""), std::string::npos);
    }
    // A cut id with an escaped "<b>" behind it, no id, and 32 characters that are not hex digits.
    // The first decodes to markup, so echoing it unescaped would show up below.
    for (const std::string& path : std::vector<std::string>{"/wa/" + s.id.substr(2) + "%3Cb%3E", "/wa/",
                                                            "/wa/" + std::string(32, 'g')}) {
        auto res = client().Get(path.c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->body.find("<b>"), std::string::npos);
    }
    // The body is written by hand, since a form encoder would escape the percent sign and hide the
    // broken escape.
    auto res = client().Post(("/wa/" + s.id).c_str(), "number=%zz", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
}

TEST_F(OtpPageHttp, CheckConfirmsARecentVerificationOnly) {
    // The fallback is the opposite of the expected value, so an answer without the member fails
    // instead of passing as false.
    EXPECT_EQ(checkVerified("60123456789").json.value("verified", true), false);

    const Session s = open();
    const otp::SendOutcome out = server->send("+60123456789");
    ASSERT_EQ(out.result, otp::SendResult::Sent);
    EXPECT_EQ(checkVerified("60123456789").json.value("verified", true), false) << "sent is not verified";
    ASSERT_EQ(enquire(s, out.password).member("Result"), "100");

    // Moves the clock so that secondsAgo has a known value, 30. The number is then asked for with
    // a plus and reported without it.
    clock->advance(30s);
    const Answer yes = checkVerified("+60123456789");
    EXPECT_EQ(yes.status, 200);
    EXPECT_EQ(yes.json.value("verified", false), true) << yes.body;
    EXPECT_EQ(yes.json.value("msisdn", ""), "60123456789");
    EXPECT_EQ(yes.json.value("secondsAgo", -1), 30);
    // Differs from the verified number in the last digit only.
    EXPECT_EQ(checkVerified("60123456780").json.value("verified", true), false);

    // With the 30 s from above this makes exactly five minutes, and at that age the verification
    // no longer counts.
    clock->advance(4min + 30s);
    EXPECT_EQ(checkVerified("60123456789").json.value("verified", true), false) << "five minutes later";
}

TEST_F(OtpPageHttp, CheckRefusesWrongSecretsAndMalformedBodies) {
    EXPECT_EQ(checkVerified("60123456789", "c-h-e-c-K").status, 403);
    EXPECT_EQ(checkVerified("60123456789", "").status, 403);
    // Empty, not an object, a secret of the wrong type, no number, cut off, and 20000 open
    // brackets. Either the size limit or the JSON reader may stop the last one, so both statuses
    // are accepted.
    for (const std::string& body :
         std::vector<std::string>{"", "[]", "{\"secret\":1,\"msisdn\":\"1\"}", "{\"secret\":\"c-h-e-c-k\"}",
                                  "{\"secret\"", std::string(20000, '[')}) {
        const Answer a = postRaw("/check/verified", body, "application/json");
        EXPECT_TRUE(a.status == 400 || a.status == 413) << body.substr(0, 40) << ": " << a.status;
        // value() throws on anything but an object, so this also requires the refusal to be a JSON
        // object.
        EXPECT_FALSE(a.json.value("verified", false));
    }
    auto get = client().Get("/check/verified");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
}

// With default options the check does not exist: the answer is 404 and not the 403 of a wrong
// secret. A separate server is used, because the fixture's own server has the check turned on.
TEST(OtpCheckOff, WithoutACheckSecretThereIsNoCheck) {
    otp::OtpServer server(otp::Options{});
    ASSERT_TRUE(server.start());
    httplib::Client c("127.0.0.1", server.port());
    auto res = c.Post("/check/verified", R"({"secret":"","msisdn":"60123456789"})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

} // namespace
} // namespace otptest
