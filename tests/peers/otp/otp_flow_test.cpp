// The app's exchange with the service over HTTP: open a session, send the
// prepared message from a number, check the hashed password.
#include <chrono>

#include "tests/peers/otp/otp_fixture.h"

namespace otptest {
namespace {

using namespace std::chrono_literals;

// Only these characters, exactly `n` of them.
bool made(const std::string& s, std::size_t n, std::string_view of) {
    // An empty or short string has no foreign character either, so the size check is what rejects
    // it.
    return s.size() == n && s.find_first_not_of(of) == std::string::npos;
}

// Scrapes the password out of the page's HTML. A page without the mark, fewer than six digits, or
// a seventh character other than '<' gives an empty string, which the tests read as "no password
// shown".
std::string passwordOn(const Answer& page) {
    const std::string mark = "id=\"password\">";
    const auto at = page.body.find(mark);
    if (at == std::string::npos) return {};
    // Takes the six digits and the character behind them. substr() stops at the end of the body,
    // so a cut page fails in made(); with exactly six characters left, code[6] is the terminating
    // null and not '<'.
    const std::string code = page.body.substr(at + mark.size(), 7);
    return made(code.substr(0, 6), 6, "0123456789") && code[6] == '<' ? code.substr(0, 6) : std::string();
}

class OtpFlow : public OtpTest {
protected:
    // An open session sent from `number`; returns its password.
    std::string sent(const Session& s, const std::string& number = "60123456789") {
        // A refused send is reported with the page's text, and the test then goes on with whatever
        // passwordOn() finds, since ASSERT cannot be used in a function that returns a value.
        const Answer page = sendFromPage(s, number);
        EXPECT_EQ(page.status, 200) << page.body;
        return passwordOn(page);
    }
    // Still six digits, so the service has to refuse it for its value and not for its shape.
    // "000000" gives "000001", and everything else gives "000000".
    std::string wrong(const std::string& password) { return password == "000000" ? "000001" : "000000"; }
};

// Walks the path once from end to end: credentials open a session, its link leads to the page, the
// page's form shows the password, and the hashed password earns the number.
TEST_F(OtpFlow, SessionLinkPageAndCheckVerifyTheSendingNumber) {
    const Answer a = auth(options.appId, options.secretKey);
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.member("Result"), "100");
    const Session s = open();
    EXPECT_TRUE(made(s.id, 32, "0123456789abcdef")) << s.id;
    EXPECT_TRUE(made(s.reference, 6, "0123456789")) << s.reference;
    // The session opened here becomes the latest one. That does not disturb the steps below,
    // because they name `s` by its id.
    EXPECT_NE(s.id, open().id);

    // The link, decoded once, is the service's own page with the prepared
    // message still escaped in its query.
    const std::string page = server->base() + "wa/" + s.id + "?text=";
    // rfind() from position 0 can match only at the start, so this is a prefix test. It has to be
    // an ASSERT: substr() below throws when the link is shorter than the prefix.
    ASSERT_EQ(s.link.rfind(page, 0), 0u) << s.link;
    EXPECT_EQ(percentDecode(s.link.substr(page.size())),
              "Please verify my number. Request no. " + s.reference);
    // The page opens for the session id alone; the text in the query need not be the prepared
    // message.
    auto res = client().Get(("/wa/" + s.id + "?text=x").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("name=\"number\""), std::string::npos);
    EXPECT_NE(res->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);

    // Sent with a leading plus. The enquiry further down must report the number without it.
    const Answer shown = sendFromPage(s, "+60123456789");
    EXPECT_NE(shown.body.find("id=\"reference\">" + s.reference + "<"), std::string::npos) << shown.body;
    const std::string password = passwordOn(shown);
    ASSERT_EQ(password.size(), 6u) << shown.body;

    const Answer ok = enquire(s, password);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.member("Result"), "100");
    EXPECT_EQ(ok.member("MSISDN"), "60123456789");
    // The hash covers the prefix followed by the bare digits, so the plus must be gone before
    // hashing.
    EXPECT_EQ(ok.member("HashedMSISDN"), platform::crypto::sha256Hex(options.hashPrefix + "60123456789"));
}

// Tests both sides of the limit. For `s` the right password is the sixth check and still counts;
// for `t` it is the seventh, after six wrong ones, and comes too late.
TEST_F(OtpFlow, WrongPasswordKeepsTheSessionUntilTheSixth) {
    const Session s = open();
    const std::string password = sent(s);
    for (int i = 0; i < 5; ++i) {
        const Answer a = enquire(s, wrong(password));
        // This "200" is the text of the Result member and not the HTTP status. It means "not
        // verified", and "100" means verified.
        EXPECT_EQ(a.member("Result"), "200");
        EXPECT_FALSE(appSeesVerified(a)) << a.body;
    }
    EXPECT_EQ(enquire(s, password).member("Result"), "100") << "five wrong tries leave the session";

    // A new session is needed, because the successful check has used up `s`.
    const Session t = open();
    const std::string second = sent(t);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(enquire(t, wrong(second)).member("Result"), "200");
    // The right password now gets the same Result as a wrong one, so the enquiry does not tell a
    // dead session from a bad password. Only the page says so, with 410.
    const Answer late = enquire(t, second);
    EXPECT_EQ(late.member("Result"), "200") << "the sixth wrong try killed the session";
    EXPECT_FALSE(appSeesVerified(late));
    EXPECT_EQ(sendFromPage(t, "60123456789").status, 410);
}

// No password has been shown yet, so no guess can match. The tries still count towards the limit
// of six, and the page is closed afterwards.
TEST_F(OtpFlow, ACheckBeforeAnyNumberSentIsAWrongTry) {
    const Session s = open();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(enquire(s, "123456").member("Result"), "200");
    EXPECT_EQ(sendFromPage(s, "60123456789").status, 410);
}

// A session lasts just under five minutes. `t` is opened when `s` is 4:59.999 old; one more
// millisecond brings `s` to exactly 5:00, which already counts as expired, while `t` is 1 ms old.
TEST_F(OtpFlow, ExpiredSessionsAnswer200NeverHundred) {
    const Session s = open();
    const std::string password = sent(s);
    clock->advance(5min - 1ms);
    const Session t = open();
    const std::string other = sent(t, "60199999999");
    clock->advance(1ms);
    const Answer expired = enquire(s, password);
    EXPECT_EQ(expired.member("Result"), "200");
    EXPECT_FALSE(appSeesVerified(expired)) << expired.body;
    EXPECT_EQ(sendFromPage(s, "60123456789").status, 410);
    // Repeats the number `t` was already sent from, so the outcome depends only on which session
    // the server takes as the last.
    EXPECT_EQ(server->send("60199999999").result, otp::SendResult::Sent)
        << "the last session is the younger one";
    EXPECT_EQ(enquire(t, other).member("Result"), "100") << "a younger session still works";
}

// Success closes a session just as expiry does: the same correct enquiry gets "200" the second
// time, and the page answers 410.
TEST_F(OtpFlow, ASessionIsVerifiedOnce) {
    const Session s = open();
    const std::string password = sent(s);
    EXPECT_EQ(enquire(s, password).member("Result"), "100");
    const Answer again = enquire(s, password);
    EXPECT_EQ(again.member("Result"), "200");
    EXPECT_FALSE(appSeesVerified(again));
    EXPECT_EQ(sendFromPage(s, "60123456789").status, 410);
}

TEST_F(OtpFlow, TheSessionIsBoundToTheFirstSendingNumber) {
    const Session s = open();
    const std::string password = sent(s, "60111111111");
    // The refusal is 400 and not 410, because the session stays open for its own number, and the
    // refused page must not show the password.
    const Answer other = sendFromPage(s, "60122222222");
    EXPECT_EQ(other.status, 400);
    EXPECT_TRUE(passwordOn(other).empty());
    // The plus makes no difference to the binding, and sending again does not replace the
    // password, so one that was already read from the page stays usable.
    EXPECT_EQ(sent(s, "+60111111111"), password) << "the same number sees the same password";
    EXPECT_EQ(enquire(s, password).member("MSISDN"), "60111111111");
}

// server->send() is given a number and no session id, so the server must pick the session itself.
// It takes the one opened last.
TEST_F(OtpFlow, HeadlessSendUsesTheLastSession) {
    // Nothing has been opened yet, hence Unknown.
    EXPECT_EQ(server->send("60123456789").result, otp::SendResult::Unknown);
    open();
    const Session last = open();
    const otp::SendOutcome out = server->send("60123456789");
    ASSERT_EQ(out.result, otp::SendResult::Sent);
    EXPECT_EQ(out.reference, last.reference);
    EXPECT_EQ(enquire(last, out.password).member("MSISDN"), "60123456789");
    // The last session has just been verified, so the answer is Closed. The first one is still
    // open, but the server does not fall back to it.
    EXPECT_EQ(server->send("60123456789").result, otp::SendResult::Closed);
    // Puts an open session in last place again, so that BadNumber below can come only from the
    // number.
    open();
    // Letters, three digits, a plus alone, sixteen digits (international numbers have at most
    // fifteen) and markup.
    for (const char* bad : {"12ab", "123", "+", "1234567890123456", "<b>1234</b>"})
        EXPECT_EQ(server->send(bad).result, otp::SendResult::BadNumber) << bad;
}

TEST_F(OtpFlow, BadCredentialsOpenNothing) {
    struct Case {
        Fields fields;
        int status;
    };
    // Each wrong value stands beside a right partner, which shows that both fields are checked.
    // Empty values are wrong credentials and get 403; an absent field makes the request malformed
    // and gets 400.
    const Case cases[] = {
        {{{"AppID", "7-5186-0342-8817-466"}, {"SecretKey", options.secretKey}}, 403},
        {{{"AppID", options.appId}, {"SecretKey", "Lq5QrG0eEz7WfZ3U"}}, 403},
        {{{"AppID", ""}, {"SecretKey", ""}}, 403},
        {{{"AppID", options.appId}}, 400},
        {{{"SecretKey", options.secretKey}}, 400},
    };
    for (const auto& c : cases) {
        const Answer a = post("/v1.7/auth_smart.php", c.fields);
        EXPECT_EQ(a.status, c.status) << encode(c.fields);
        EXPECT_TRUE(a.member("SessionID").empty()) << a.body;
    }
    // A session left behind by one of the posts would be found here as the last one. Unknown
    // proves that there is none.
    EXPECT_EQ(server->send("60123456789").result, otp::SendResult::Unknown);

    const Session s = open();
    const std::string password = sent(s);
    // The session and the hash are right and only the application id is foreign. The answer must
    // not say whether the password was right, and the session must survive for its own
    // application.
    const Answer foreign =
        post("/v1.7/enquiry_smart.php",
             {{"AppID", "7-5186-0342-8817-466"}, {"SessionID", s.id}, {"HashedOTP", hashed(s, password)}});
    EXPECT_EQ(foreign.status, 403);
    EXPECT_FALSE(appSeesVerified(foreign) || appSeesWrong(foreign)) << foreign.body;
    EXPECT_EQ(enquire(s, password).member("Result"), "100");
}

TEST_F(OtpFlow, MalformedRequestsAreRefusedWithoutResultTexts) {
    // A well-formed body to build on, so that a case made from it fails only for the part added or
    // the path.
    const std::string valid = encode({{"AppID", options.appId}, {"SecretKey", options.secretKey}});
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        std::string type;
        int status;
    };
    const Case cases[] = {
        {"doubled field", "/v1.7/auth_smart.php", valid + "&AppID=x", "application/x-www-form-urlencoded",
         400},
        {"bad escape", "/v1.7/auth_smart.php", "AppID=%zz&SecretKey=a", "application/x-www-form-urlencoded",
         400},
        {"control character", "/v1.7/enquiry_smart.php", "AppID=a%00&SessionID=b&HashedOTP=c",
         "application/x-www-form-urlencoded", 400},
        {"empty pair", "/v1.7/auth_smart.php", valid + "&&", "application/x-www-form-urlencoded", 400},
        {"not a form", "/v1.7/auth_smart.php", "{\"AppID\":1}", "application/json", 415},
        {"too large", "/v1.7/auth_smart.php", valid + "&pad=" + std::string(17 * 1024, 'x'),
         "application/x-www-form-urlencoded", 413},
        {"unknown script", "/v1.7/other.php", valid, "application/x-www-form-urlencoded", 404},
        {"missing members", "/v1.7/enquiry_smart.php", "AppID=" + otp::percentEscape(options.appId),
         "application/x-www-form-urlencoded", 400},
    };
    // The app must not take a refusal for a verdict on the password, so the texts for verified and
    // for wrong are both ruled out, and the body has to be a JSON object even for an unknown
    // script.
    for (const auto& c : cases) {
        const Answer a = postRaw(c.path, c.body, c.type);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_TRUE(a.json.is_object()) << c.what;
        EXPECT_FALSE(appSeesVerified(a) || appSeesWrong(a)) << c.what << ": " << a.body;
    }
    // A known path with the wrong method gets 405, unlike the unknown script's 404.
    auto get = client().Get("/v1.7/auth_smart.php");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);

    // A session id of any shape finds nothing.
    const Session s = open();
    const std::string password = sent(s);
    // The hash belongs to the real session, so only the id is wrong: empty, one character short,
    // one too long, or with a path in front. Each gets the Result of a wrong password.
    for (const std::string& id :
         std::vector<std::string>{std::string(), s.id.substr(1), s.id + "0", std::string("../") + s.id}) {
        const Answer a =
            post("/v1.7/enquiry_smart.php",
                 {{"AppID", options.appId}, {"SessionID", id}, {"HashedOTP", hashed(s, password)}});
        EXPECT_EQ(a.member("Result"), "200") << id;
    }
    EXPECT_EQ(enquire(s, password).member("Result"), "100");
}

} // namespace
} // namespace otptest
