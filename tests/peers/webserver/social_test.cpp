// The Twitter logon and picture helper against the real hoop-social in
// process: the server takes a Twitter id only when the social stand-in
// confirms that the request's access token pair belongs to it.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "peers/social/social_server.h"
#include "peers/webserver/social_check.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

constexpr const char* kPictureScript = "api_extra/tt/tt_get_usr_profile_image.php";

// The token and secret of a finished sign-in, which the requests below send as acc_key and
// acc_seckey.
struct Pair {
    std::string token, secret;
};

class SocialTest : public WebServerTest {
protected:
    void SetUp() override {
        social = std::make_unique<social::SocialServer>(social::Options{}, social::AccountBook::builtIn());
        std::string error;
        ASSERT_TRUE(social->start(&error)) << error;
        options.key = kKey;
        options.socialBase = social->base();
        startServer();
    }

    // A sign-in on the stand-in, finished as the user would on its page.
    Pair signIn(const std::string& screenName) {
        httplib::Client c("127.0.0.1", social->port());
        auto opened = c.Post("/api/signin");
        EXPECT_TRUE(opened && opened->status == 200);
        const auto state = nlohmann::json::parse(opened->body)["state"].get<std::string>();
        // The pick names no state, so it has to follow directly on the sign-in opened above. The
        // GET below then asks for that same sign-in by its state and receives the token pair.
        EXPECT_EQ(social->service().pickForNewest(screenName), social::PickOutcome::Done);
        auto done = c.Get("/api/signin/" + state);
        EXPECT_TRUE(done && done->status == 200);
        const auto j = nlohmann::json::parse(done->body);
        return {j["access_token"].get<std::string>(), j["access_token_secret"].get<std::string>()};
    }

    // The hash covers TTID and the key but not the token pair, so a forged pair still arrives with
    // a matching hash. The form has no GID, and signedPost does not keep the token of this
    // script's reply, so a test that goes on as the player must store it in sessions itself.
    Answer ttcheck(const std::string& ttid, const Pair& p, const char* base = kProd) {
        return signedPost("ttcheck_T2.php",
                          {{"username", "someone"},
                           {"TTID", ttid},
                           {"email", "x@example.com"},
                           {"country", "Singapore"},
                           {"gender", "Female"},
                           {"acc_key", p.token},
                           {"acc_seckey", p.secret}},
                          {"TTID"}, base);
    }

    // This script is posted straight to the root, with no base, no hash and no session, hence
    // postRaw and not post or signedPost.
    Answer picture(const Pair& p, const std::string& name) {
        return postRaw(server->root(), kPictureScript,
                       encodeForm({{"acc_key", p.token}, {"acc_seckey", p.secret}, {"screenName", name}}));
    }

    // Checking the status alone is not enough: markers are searched for as plain substrings, so an
    // error text that held one would read as a success.
    static void expectRefused(const Answer& a, int status) {
        EXPECT_EQ(a.status, status) << a.body;
        for (const auto& m : allMarkers())
            EXPECT_FALSE(a.has(m)) << m << " in " << a.body;
    }

    std::unique_ptr<social::SocialServer> social;
};

TEST_F(SocialTest, FirstLogonCreatesTheBoundAccountAndLaterOnesFindItUnderBothBases) {
    const Pair alice = signIn("alice_hoops");
    const Answer created = ttcheck("1001", alice);
    ASSERT_TRUE(created.has("TTCHECK")) << created.body;
    // These size checks must stop the test, since at() throws when a record or value is out of
    // range; the last value read below is index 19 of 20.
    ASSERT_EQ(created.records.size(), 1u);
    ASSERT_EQ(created.records[0].size(), 20u);
    EXPECT_EQ(created.at(0, 0), "Done1");
    const std::string gid = created.at(0, 1);
    EXPECT_EQ(gid.size(), 16u);
    EXPECT_EQ(created.at(0, 8), "SG") << "the region of the Twitter location";
    EXPECT_EQ(created.at(0, 10), "1_0_0_0_0_0_0_0_0_0_");
    EXPECT_EQ(created.at(0, 15), "Out") << "a new account is not in use";
    // Nothing in this test moves the manual clock, so the time is still exactly that of
    // kStartUnix.
    EXPECT_EQ(created.num(0, 16), webserver::serverSeconds(kStartUnix));
    EXPECT_EQ(created.at(0, 19).size(), 32u) << "the session token";

    // The session is the player's: the heartbeat takes it.
    sessions[gid] = created.at(0, 19);
    // signedPost finds the token stored above under this GID and adds it as the session field.
    EXPECT_TRUE(heartbeat(gid).has("POSTUPDATETIME"));

    // A second sign-in and the other base must lead to the same account, so the lookup has to rest
    // on the Twitter id. The first value tells the cases apart: Done1 for an account just created,
    // Done0 for one that was found.
    const Answer again = ttcheck("1001", signIn("alice_hoops"), kDev);
    ASSERT_TRUE(again.has("TTCHECK")) << again.body;
    EXPECT_EQ(again.at(0, 0), "Done0");
    EXPECT_EQ(again.at(0, 1), gid);
    EXPECT_EQ(again.at(0, 15), "In") << "the presence from before this logon, for the app's check";
    EXPECT_NE(again.at(0, 19), created.at(0, 19));

    // The account has no password: the name logon never reaches it.
    EXPECT_TRUE(login("alice_hoops", "anything").has("GETRECORD_EMPTY"));
    // The link is the friends lists' (platform "TT", the Twitter id): cara,
    // whose friends include alice, finds her among her opponents.
    const Answer cara = ttcheck("1003", signIn("cara_swish"));
    ASSERT_EQ(cara.at(0, 0), "Done1");
    sessions[cara.at(0, 1)] = cara.at(0, 19);
    // SelWhat carries the Twitter id in base64, so "1001" goes out as "MTAwMQ==". The session of
    // cara stored above is added because GID names her.
    const Answer friends =
        signedPost("getplayerac_test.php",
                   {{"GID", cara.at(0, 1)}, {"Region", "TTSel"}, {"SelWhat", base64("1001")}}, {"GID"});
    ASSERT_TRUE(friends.has("GETOTHER_OK")) << friends.body;
    ASSERT_EQ(friends.records.size(), 1u) << friends.body;
    EXPECT_EQ(friends.at(0, 0), gid);
    EXPECT_EQ(friends.at(0, 2), "1001");
}

TEST_F(SocialTest, ForgedOrForeignTokenPairsAreRefusedAndBindNothing) {
    const Pair alice = signIn("alice_hoops");
    // With an id made of digits, a pair that is not confirmed for it gives 403. An id with any
    // other character gives 400 even though the pair is genuine.
    const struct {
        const char* what;
        std::string ttid;
        Pair pair;
        int status;
    } cases[] = {
        {"a made-up pair", "1001", {"1001-0123456789abcdef", "00ff"}, 403},
        {"alice's token with another secret", "1001", {alice.token, alice.secret + "0"}, 403},
        {"alice's pair for bob's id", "1002", alice, 403},
        {"no pair", "1001", {"", ""}, 403},
        {"a header line in the token", "1001", {alice.token + "\r\nX-Injected: 1", alice.secret}, 403},
        {"an id with a letter", "10a1", alice, 400},
        {"an id with a quote", "1001'", alice, 400},
    };
    // Every row is signed correctly for its own id, so no refusal here comes from a wrong hash.
    // The line break in the token is percent-encoded by encodeForm and so reaches the server as
    // part of the field's value.
    for (const auto& c : cases)
        expectRefused(ttcheck(c.ttid, c.pair), c.status), (void)c.what;
    // Nothing was bound on the way: the genuine logon still creates the account.
    EXPECT_EQ(ttcheck("1001", alice).at(0, 0), "Done1");
    // The table tried 1002 with alice's pair; had that bound the id, the answer here would be
    // Done0.
    EXPECT_EQ(ttcheck("1002", signIn("bob_dunks")).at(0, 0), "Done1");
}

TEST_F(SocialTest, ATakenUserNameGetsTheTwitterAccountAnotherOne) {
    // The password account must exist first, so that the name is already taken when the Twitter
    // logon arrives.
    const std::string bobByPassword = registerPlayer("bob_dunks");
    const Answer bob = ttcheck("1002", signIn("bob_dunks"));
    ASSERT_EQ(bob.at(0, 0), "Done1") << bob.body;
    EXPECT_NE(bob.at(0, 1), bobByPassword);
    // "secret1" is the default password of registerPlayer.
    EXPECT_TRUE(login("bob_dunks", "secret1").has("GETRECORD_OK")) << "the password account is untouched";
}

TEST_F(SocialTest, PictureHelperAnswersTheAddressOnlyForTheTokenPairsOwnName) {
    const Pair alice = signIn("alice_hoops");
    // The name differs from the signed-in one only in its capitals, so the comparison has to
    // ignore case.
    const Answer ok = picture(alice, "Alice_Hoops");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, social->base() + "pictures/1001.png");
    expectRefused(picture({"1001-forged", "00"}, "alice_hoops"), 403);
    // The pair is genuine here; only the name belongs to someone else.
    expectRefused(picture(alice, "bob_dunks"), 403);
    // Only at the root, not under a base.
    EXPECT_EQ(
        postRaw(server->root(), std::string(kProd) + kPictureScript,
                encodeForm({{"acc_key", alice.token}, {"acc_seckey", alice.secret}, {"screenName", "a"}}))
            .status,
        404);
}

TEST_F(SocialTest, WithoutASocialPlatformNoTwitterLogonIsTaken) {
    const Pair alice = signIn("alice_hoops");
    options.socialBase.clear();
    // Changing options does not affect a running server; it takes a new one built from them.
    startServer();
    expectRefused(ttcheck("1001", alice), 403);
    expectRefused(picture(alice, "alice_hoops"), 403);
}

TEST(SocialUserRecord, OnlyAWellFormedRecordIsRead) {
    using webserver::readSocialUser;
    const auto u = readSocialUser(R"({"id_str":"1001","screen_name":"alice_hoops","email":"a@x",)"
                                  R"("location":"Singapore","profile_image_url":"http://h/p.png"})");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->id, "1001");
    EXPECT_EQ(u->profileImageUrl, "http://h/p.png");
    // In order: no text, an array, no id, a letter in the id, an id that is a number and not a
    // string, a space in the name, a line break in the email once the JSON escape is decoded, and
    // an id of 20 digits.
    for (const char* bad : {"", "[]", R"({"screen_name":"a"})", R"({"id_str":"10x","screen_name":"a"})",
                            R"({"id_str":1001,"screen_name":"a"})", R"({"id_str":"1","screen_name":"a b"})",
                            R"({"id_str":"1","screen_name":"a","email":"x\ny"})",
                            R"({"id_str":"12345678901234567890","screen_name":"a"})"})
        EXPECT_FALSE(readSocialUser(bad)) << bad;
}

} // namespace
} // namespace webtest
