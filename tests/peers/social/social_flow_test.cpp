// hoop-social over real HTTP on loopback: the sign-in a user makes on the
// page, the token pair it hands out and checks, the pictures, the headless
// pick and cancel, and the program's command line.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>

#include "peers/social/social_server.h"
#include "platform/image/image_codec.h"
#include "tests/peers/common/peer_program.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Runs the server inside the test process, so a test can drive it over HTTP and also call its
// service object directly.
class SocialFlow : public ::testing::Test {
protected:
    // The client is made after start() because it needs the port that the running server reports.
    void SetUp() override {
        server =
            std::make_unique<social::SocialServer>(social::Options{}, social::AccountBook::builtIn(), clock);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    }
    // Opens a sign-in and returns its state, the key for all later calls about it. The address
    // must be the base followed directly by the path, so base() has to end in a slash. Without a
    // reply the empty object stands in, and the checks fail without a crash.
    std::string openSignIn() {
        auto r = http->Post("/api/signin");
        EXPECT_TRUE(r && r->status == 200);
        auto j = json::parse(r ? r->body : "{}");
        EXPECT_EQ(j.value("url", ""), server->base() + "oauth/authorize?state=" + j.value("state", ""));
        return j.value("state", "");
    }
    // Reading a finished or cancelled sign-in uses it up, so a caller that needs the reply must
    // keep it: a second call gets 404. A body that is not JSON gives a discarded value instead of
    // an exception.
    json status(const std::string& state, int want = 200) {
        auto r = http->Get("/api/signin/" + state);
        EXPECT_TRUE(r && r->status == want) << (r ? r->body : "no reply");
        return r ? json::parse(r->body, nullptr, false) : json();
    }
    // Returns -1 when no reply came, which matches no HTTP status. `body` is then left as it was,
    // so text from an earlier call can still be in it.
    int apiStatus(const std::string& path, const std::string& auth, std::string* body = nullptr) {
        auto r = http->Get(path, {{"Authorization", auth}});
        if (r && body) *body = r->body;
        return r ? r->status : -1;
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, and the
    // fixture's hold on the clock last.
    std::shared_ptr<peers::ManualClock> clock = std::make_shared<peers::ManualClock>();
    std::unique_ptr<social::SocialServer> server;
    std::unique_ptr<httplib::Client> http;
};

TEST_F(SocialFlow, TheUserPicksAnAccountOnThePageAndTheAppGetsItOnce) {
    const std::string state = openSignIn();
    EXPECT_EQ(status(state)["status"], "waiting");
    auto page = http->Get("/oauth/authorize?state=" + state);
    ASSERT_TRUE(page && page->status == 200);
    EXPECT_NE(page->body.find("@alice_hoops"), std::string::npos);
    EXPECT_NE(page->body.find("name=\"account\" value=\"1001\""), std::string::npos);
    // Sends what the page's own form would send: the state and the value of the chosen account's
    // button or field.
    auto chosen =
        http->Post("/oauth/choose", "state=" + state + "&account=1001", "application/x-www-form-urlencoded");
    ASSERT_TRUE(chosen && chosen->status == 200);
    EXPECT_NE(chosen->body.find("Signed in as @alice_hoops"), std::string::npos);

    // Kept in a variable because this reply is the one chance to get the tokens.
    json done = status(state);
    EXPECT_EQ(done["status"], "done");
    EXPECT_EQ(done["user"]["id_str"], "1001");
    EXPECT_EQ(done["user"]["screen_name"], "alice_hoops");
    EXPECT_EQ(done["user"]["email"], "alice@example.com");
    EXPECT_EQ(done["user"]["location"], "Singapore");
    EXPECT_EQ(done["user"]["profile_image_url"], server->base() + "pictures/1001.png");
    EXPECT_EQ(done["friend_ids"], json({"1002", "1003"}));
    EXPECT_FALSE(done["access_token"].get<std::string>().empty());
    status(state, 404); // handed over once

    // The pair travels in one header as "Token", a space, the token, a colon and the secret.
    const std::string auth = "Token " + done["access_token"].get<std::string>() + ":" +
                             done["access_token_secret"].get<std::string>();
    std::string body;
    EXPECT_EQ(apiStatus("/api/1.1/account/verify_credentials.json", auth, &body), 200);
    EXPECT_EQ(json::parse(body)["screen_name"], "alice_hoops");
    EXPECT_EQ(apiStatus("/api/1.1/friends/ids.json", auth, &body), 200);
    EXPECT_EQ(json::parse(body)["ids"], json({"1002", "1003"}));
    EXPECT_EQ(apiStatus("/api/1.1/followers/ids.json", auth, &body), 200);
    EXPECT_EQ(json::parse(body)["ids"], json({"1002", "1003"}));
    // Account 1004 is not among the friends or followers of 1001, yet its profile can still be
    // read. An id that no account has gives 404 under the same valid pair.
    EXPECT_EQ(apiStatus("/api/1.1/users/show.json?user_id=1004", auth, &body), 200);
    EXPECT_EQ(json::parse(body)["profile_image_url"], server->base() + "pictures/1004.png");
    EXPECT_EQ(apiStatus("/api/1.1/users/show.json?user_id=99", auth), 404);
}

TEST_F(SocialFlow, EveryApiCallChecksTheTokenPair) {
    // A pick needs a sign-in that is waiting; before one is opened the outcome is NoSignIn.
    ASSERT_EQ(server->service().pickForNewest("alice_hoops"), social::PickOutcome::NoSignIn);
    const std::string state = openSignIn();
    ASSERT_EQ(server->service().pickForNewest("alice_hoops"), social::PickOutcome::Done);
    json done = status(state);
    const std::string token = done["access_token"], secret = done["access_token_secret"];
    // The list covers a longer secret, an empty one, a missing one, the wrong scheme, no header
    // value, and an empty token. The last entry replaces the token's first five characters with
    // "1002-" and keeps the right secret, so a token altered to name another account must not
    // pass. Every path has to refuse each of them.
    for (const std::string& forged : {"Token " + token + ":" + secret + "x", "Token " + token + ":",
                                      "Token " + token, "Bearer " + token + ":" + secret, std::string(),
                                      "Token :" + secret, "Token 1002-" + token.substr(5) + ":" + secret})
        for (const char* path : {"/api/1.1/account/verify_credentials.json", "/api/1.1/friends/ids.json",
                                 "/api/1.1/users/show.json?user_id=1001"})
            EXPECT_EQ(apiStatus(path, forged), 401) << forged << " " << path;
}

TEST_F(SocialFlow, HeadlessPickCancelAndExpiry) {
    const std::string first = openSignIn();
    const std::string second = openSignIn();
    // An unknown name leaves both sign-ins waiting, as the cancel and the pick that follow show.
    EXPECT_EQ(server->service().pickForNewest("nobody"), social::PickOutcome::UnknownAccount);
    EXPECT_EQ(server->service().cancelNewest(), social::PickOutcome::Done); // the newest: second
    EXPECT_EQ(status(second)["status"], "cancelled");
    // A cancelled sign-in is reported once as well, then forgotten.
    status(second, 404);
    // With the second one cancelled, the newest sign-in still waiting is the first, so the pick
    // goes there.
    EXPECT_EQ(server->service().pickForNewest("BOB_DUNKS"), social::PickOutcome::Done); // case-insensitive
    json done = status(first);
    EXPECT_EQ(done["user"]["id_str"], "1002");
    EXPECT_EQ(done["friend_ids"], json({"1001"}));

    const std::string late = openSignIn();
    // Moving the manual clock lets the sign-in expire without a real wait. Afterwards the status
    // call, the page and the choice must all treat its state as unknown.
    clock->advance(11min);
    status(late, 404);
    auto page = http->Get("/oauth/authorize?state=" + late);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 404);
    auto chosen =
        http->Post("/oauth/choose", "state=" + late + "&account=1001", "application/x-www-form-urlencoded");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->status, 404);
}

TEST_F(SocialFlow, PicturesAreRealPngsAndBadRequestsAreRefused) {
    auto pic = http->Get("/pictures/1003.png");
    ASSERT_TRUE(pic && pic->status == 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
    std::string error;
    // Decoding the body shows that it is a real image, which the Content-Type header alone would
    // not.
    auto tex = platform::image::decodeImage(std::vector<uint8_t>(pic->body.begin(), pic->body.end()), &error);
    ASSERT_TRUE(tex) << error;
    EXPECT_EQ(tex->width, 96);
    // An id without an account, a wrong ending, an empty id and a path that climbs out of the
    // folder all give the same 404.
    for (const char* bad :
         {"/pictures/9.png", "/pictures/1003.jpg", "/pictures/.png", "/pictures/../1003.png"}) {
        auto r = http->Get(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_EQ(r->status, 404) << bad;
    }
    const std::string state = openSignIn();
    // The body is a valid choice, so the content type alone causes the 415.
    auto noForm = http->Post("/oauth/choose", "state=" + state + "&account=1001", "text/plain");
    ASSERT_TRUE(noForm);
    EXPECT_EQ(noForm->status, 415);
    // "%zz" is not a hex escape, so the form cannot be decoded and the request fails before any
    // state is looked up.
    auto badEscape = http->Post("/oauth/choose", "state=%zz", "application/x-www-form-urlencoded");
    ASSERT_TRUE(badEscape);
    EXPECT_EQ(badEscape->status, 400);
    // "%27" decodes to an apostrophe, so the account asked for is 1001' and not 1001. The check
    // after it shows that failed choices do not use up the sign-in.
    auto unknown = http->Post("/oauth/choose", "state=" + state + "&account=1001%27",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
    EXPECT_EQ(status(state)["status"], "waiting"); // nothing changed
    auto big = http->Post("/api/signin", std::string(5000, 'a'), "text/plain");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
}

TEST(SocialProgram, ServesTheAccountsFileAndRefusesABadOne) {
    const std::string exe = std::string(HOOP_BINARY_DIR) + "/peers/social/hoop-social";
    // The process id in the name keeps test runs side by side from overwriting each other's file.
    const std::string file = ::testing::TempDir() + "social_accounts_" + std::to_string(::getpid()) + ".json";
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the program starts and reads it.
        std::ofstream(file) << R"({"accounts":[{"id":"55","screen_name":"only_one"}]})";
        peertest::PeerProgram program(exe, {"--port", "0", "--accounts", file});
        ASSERT_TRUE(program.started());
        const int port = program.port();
        ASSERT_GT(port, 0);
        httplib::Client c("127.0.0.1", port);
        auto pic = c.Get("/pictures/55.png");
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->status, 200);
        // Accounts from a file replace the built-in ones instead of adding to them.
        auto builtIn = c.Get("/pictures/1001.png");
        ASSERT_TRUE(builtIn);
        EXPECT_EQ(builtIn->status, 404);
        EXPECT_EQ(program.stop(SIGTERM), 0);
    }
    // An id that is not made of digits makes the whole file invalid. The first program has already
    // stopped, so rewriting the file does not disturb it.
    std::ofstream(file) << R"({"accounts":[{"id":"x","screen_name":"a"}]})";
    peertest::PeerProgram bad(exe, {"--port", "0", "--accounts", file});
    // The program gives up before it serves, so there is no port to report, and stop() returns its
    // own exit code 2 instead of the 0 of a clean stop.
    EXPECT_EQ(bad.port(), 0);
    EXPECT_EQ(bad.stop(SIGTERM), 2);
    std::remove(file.c_str());
}

} // namespace
