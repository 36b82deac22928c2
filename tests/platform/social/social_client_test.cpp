// The social client against the real hoop-social on loopback, its routines
// stepped by an engine's frames on a manual clock: a sign-in the user
// finishes, one the user cancels, one that ends unanswered, a platform that
// is not there; the token pair's calls, and a forged pair refused.
#include <gtest/gtest.h>

#include <optional>

#include "engine/engine.h"
#include "peers/social/social_server.h"
#include "platform/http/http_client.h"
#include "platform/social/social_client.h"

using namespace platform::social;

namespace {

class SocialClientTest : public ::testing::Test {
protected:
    // Start-up sits here and not in a constructor because a failed ASSERT returns from its
    // function, which a constructor cannot do. Registering the HTTP client with the engine lets
    // the frames drive its exchanges.
    void SetUp() override {
        server = std::make_unique<social::SocialServer>(social::Options{}, social::AccountBook::builtIn(),
                                                        peerClock);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        eng.addIoSource(&http);
    }
    // The page opener only records the URL, so no browser is needed and a test can count the
    // sign-ins that got as far as the user. It captures this, so a client must not outlive the
    // fixture.
    std::unique_ptr<SocialClient> client(std::string base) {
        ClientSettings s;
        s.base = std::move(base);
        s.pollSeconds = 0.1;
        s.failuresAllowed = 1;
        return std::make_unique<SocialClient>(http, s,
                                              [this](const std::string& url) { opened.push_back(url); });
    }
    // Frames until `done` holds (a bounded number, real time let pass for the exchanges).
    template <class Done> bool frames(Done done, int max = 200) {
        // The condition is tested before each frame and once more after the loop: one that already
        // holds runs no frame, and one met by the last frame still counts. At 1/30 second a frame,
        // the default 200 frames move the engine's clock by about 6.7 seconds.
        for (int i = 0; i < max && !done(); ++i) {
            eng.waitForIo(0.02);
            clock.advance(1.0 / 30);
            eng.frame();
        }
        return done();
    }

    // The server has a clock of its own, apart from the engine's, so a test can age a sign-in on
    // the platform without running frames.
    std::shared_ptr<peers::ManualClock> peerClock = std::make_shared<peers::ManualClock>();
    // Declared before the engine, which is constructed from it; members are initialised in
    // declaration order.
    engine::ManualClock clock{engine::DateTime{std::chrono::seconds(1'700'000'000)}};
    engine::Engine eng{clock};
    platform::http::HttpClient http;
    std::unique_ptr<social::SocialServer> server;
    std::vector<std::string> opened;
};

TEST_F(SocialClientTest, TheUserPicksAnAccountAndTheClientGetsTheUserThePairAndTheFriends) {
    auto c = client(server->base());
    std::optional<SignInResult> result;
    eng.StartCoroutine(c->signIn([&](const SignInResult& r) { result = r; }));
    ASSERT_TRUE(frames([&] { return !opened.empty(); }));
    // rfind with position 0 matches only at the very start, so this is a prefix test. It also
    // needs base() to end in a slash, since the path is appended directly.
    EXPECT_EQ(opened[0].rfind(server->base() + "oauth/authorize?state=", 0), 0u) << opened[0];
    EXPECT_TRUE(c->signInUnderway());
    // A condition that is never true runs exactly 10 frames, a third of a second on the engine's
    // clock and so longer than the 0.1 second poll setting; the sign-in must still be unanswered
    // after them.
    frames([] { return false; }, 10); // the user takes a moment
    EXPECT_FALSE(result);
    ASSERT_EQ(server->service().pickForNewest("alice_hoops"), social::PickOutcome::Done);
    ASSERT_TRUE(frames([&] { return result.has_value(); }));
    EXPECT_EQ(result->outcome, SignInResult::Outcome::Done);
    EXPECT_EQ(result->user.id, "1001");
    EXPECT_EQ(result->friendIds, (std::vector<std::string>{"1002", "1003"}));
    EXPECT_FALSE(c->signInUnderway());

    // Both token calls are started before any frame runs, so they are under way together and the
    // wait below needs both answers.
    std::optional<Answer<User>> me;
    eng.StartCoroutine(c->verifyCredentials(result->tokens, [&](const Answer<User>& a) { me = a; }));
    std::optional<Answer<std::vector<std::string>>> followers;
    eng.StartCoroutine(
        c->followerIds(result->tokens, [&](const Answer<std::vector<std::string>>& a) { followers = a; }));
    ASSERT_TRUE(frames([&] { return me && followers; }));
    ASSERT_TRUE(me->value);
    EXPECT_EQ(me->value->screenName, "alice_hoops");
    EXPECT_EQ(followers->value, (std::vector<std::string>{"1002", "1003"}));

    // The token is the real one and only the secret is wrong, so the refusal shows that the pair
    // is checked as a whole. A refused call still answers: no value, but an error text.
    std::optional<Answer<std::vector<std::string>>> forged;
    eng.StartCoroutine(c->friendIds({result->tokens.token, "00"},
                                    [&](const Answer<std::vector<std::string>>& a) { forged = a; }));
    ASSERT_TRUE(frames([&] { return forged.has_value(); }));
    EXPECT_FALSE(forged->value);
    EXPECT_EQ(forged->error, "The Twitter sign-in is no longer valid.");
}

TEST_F(SocialClientTest, CancelledExpiredAbandonedAndUnreachableSignIns) {
    auto c = client(server->base());
    // One list serves every sign-in in this test, so each step waits for it to grow by one. Six
    // sign-ins are started and five answer, the abandoned one being the gap.
    std::vector<SignInResult> results;
    auto collect = [&](const SignInResult& r) { results.push_back(r); };

    eng.StartCoroutine(c->signIn(collect));
    ASSERT_TRUE(frames([&] { return opened.size() == 1; }));
    ASSERT_EQ(server->service().cancelNewest(), social::PickOutcome::Done);
    ASSERT_TRUE(frames([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].outcome, SignInResult::Outcome::Cancelled);

    // Unanswered for longer than the platform keeps a sign-in.
    eng.StartCoroutine(c->signIn(collect));
    ASSERT_TRUE(frames([&] { return opened.size() == 2; }));
    // Only the server's clock jumps; the client learns of the expiry from the server's reply
    // during the frames that follow.
    peerClock->advance(std::chrono::minutes(11));
    ASSERT_TRUE(frames([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1].outcome, SignInResult::Outcome::Failed);
    EXPECT_EQ(results[1].error, "The Twitter sign-in has ended. Please try again.");

    // A newer sign-in abandons the one under way: only the newer one answers.
    eng.StartCoroutine(c->signIn(collect));
    ASSERT_TRUE(frames([&] { return opened.size() == 3; }));
    eng.StartCoroutine(c->signIn(collect));
    ASSERT_TRUE(frames([&] { return opened.size() == 4; }));
    ASSERT_EQ(server->service().pickForNewest("bob_dunks"), social::PickOutcome::Done);
    ASSERT_TRUE(frames([&] { return results.size() == 3; }));
    // The extra 20 frames give the abandoned sign-in time to answer by mistake; the count must
    // still be 3 after them.
    frames([] { return false; }, 20);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].user.screenName, "bob_dunks");

    // The platform goes away mid-sign-in: a run of failed looks ends it.
    eng.StartCoroutine(c->signIn(collect));
    ASSERT_TRUE(frames([&] { return opened.size() == 5; }));
    // Stopped only once the page has been opened, so the failure falls in the waiting phase and
    // not in the opening request.
    server->stop();
    ASSERT_TRUE(frames([&] { return results.size() == 4; }));
    EXPECT_EQ(results[3].error, "The Twitter service cannot be reached.");
    auto none = client("");
    eng.StartCoroutine(none->signIn(collect));
    // No frame is run before this check, so the answer has to arrive within StartCoroutine itself.
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[4].outcome, SignInResult::Outcome::Failed);
}

} // namespace
