// Scores, best games and ranks, training texts and achievements over real HTTP.
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

using RecordsTest = WebServerTest;

// Fields 3 and 4 of the logon record hold the last and best SB score, and fields 19 and 20 the
// same pair for CH. The third post sends CH 20/40 after 30/50, so the last score follows it down
// to 20 while the best stays at 50.
TEST_F(RecordsTest, ScorePostsReachTheLogonRecordAndKeepTheBest) {
    const std::string gid = registerPlayer("alice");
    ASSERT_EQ(postScore(gid, "CH", 30, 50).at(0, 0), "Done0");
    ASSERT_EQ(postScore(gid, "SB", 7, 9).at(0, 0), "Done0");
    // A stale best from the app never lowers the stored one.
    ASSERT_EQ(postScore(gid, "CH", 20, 40).at(0, 0), "Done0");
    const Answer a = login("alice", "secret1");
    EXPECT_EQ(a.num(0, 3), 7);
    EXPECT_EQ(a.num(0, 4), 9);
    EXPECT_EQ(a.num(0, 19), 20);
    EXPECT_EQ(a.num(0, 20), 50);

    // The first element spells out std::tuple because it alone fixes the element type of the list;
    // the braced ones convert to it. The rows try an unknown type, a negative score and a
    // lower-case type. The reply still carries the POSTSCORE marker, so a caller has to read the
    // first field to see the refusal.
    for (auto [type, last, high] : {std::tuple{"XX", 1, 1}, {"CH", -1, 5}, {"ch", 1, 1}}) {
        const Answer r = postScore(gid, type, last, high);
        ASSERT_TRUE(r.has("POSTSCORE"));
        EXPECT_EQ(r.at(0, 0), "Invalid") << type;
    }
    EXPECT_EQ(login("alice", "secret1").num(0, 19), 20);
    // An id that no account has gets a reply with no record at all, unlike a bad score, which gets
    // an "Invalid" record.
    EXPECT_EQ(postScore("ffffffffffffffff", "CH", 1, 1).records.size(), 0u);
}

TEST_F(RecordsTest, BestArcadeGamesSetScoresAndWorldRanks) {
    const std::string a = registerPlayer("alice");
    const std::string b = registerPlayer("bob");
    const std::string c = registerPlayer("carol");
    // The third number of a shot is its points, and a game scores their sum: 2 + 2 + 3 = 7 here.
    ASSERT_EQ(postBest(a, "1_1.5_2@1_3_2@1_50_3@").at(0, 0), "Done0"); // 7
    // The clock moves between posts so that the tie at 12 has an order: bob got there 10 seconds
    // before carol and ranks first.
    clock->advance(10);
    ASSERT_EQ(postBest(b, "1_1_3@1_2_3@1_3_3@1_4_3@").at(0, 0), "Done0"); // 12
    clock->advance(10);
    ASSERT_EQ(postBest(c, "1_1_3@1_2_3@1_3_3@2_4_3@").at(0, 0), "Done0"); // 12, reached later
    EXPECT_EQ(login("alice", "secret1").num(0, 7), 3);
    EXPECT_EQ(login("bob", "secret1").num(0, 7), 1);
    EXPECT_EQ(login("carol", "secret1").num(0, 7), 2);

    // A lower game is still the last arcade score but keeps the best record.
    ASSERT_EQ(postBest(b, "1_1_2@").at(0, 0), "Done1");
    // A game below the stored best answers Done1 instead of Done0. Field 5 is the last arcade
    // score, field 6 the best and field 7 the world rank, which follows the best, so bob's 2-point
    // game leaves him first.
    Answer rec = login("bob", "secret1");
    EXPECT_EQ(rec.num(0, 5), 2);
    EXPECT_EQ(rec.num(0, 6), 12);
    EXPECT_EQ(rec.num(0, 7), 1);

    // Alice passes everyone.
    ASSERT_EQ(postBest(a, "1_1_3@1_2_3@1_3_3@1_4_3@1_5_3@").at(0, 0), "Done0");
    rec = login("alice", "secret1");
    EXPECT_EQ(rec.num(0, 5), 15);
    EXPECT_EQ(rec.num(0, 6), 15);
    EXPECT_EQ(rec.num(0, 7), 1);
    EXPECT_EQ(login("bob", "secret1").num(0, 7), 2);

    // A record that is not a shot record stores nothing.
    for (const char* bad : {"1_1_3", "1_1_9@", "x@", "1_1_3@junk"})
        EXPECT_EQ(postBest(a, bad).at(0, 0), "Invalid") << bad;
    // The refused texts lack the closing @, give 9 points, hold no numbers, or add junk after a
    // good shot. That last one shows that a valid start is not kept on its own: the best is still
    // 15.
    EXPECT_EQ(login("alice", "secret1").num(0, 6), 15);
}

TEST_F(RecordsTest, TrainingTextRoundTripsAndItsHashCoversTheText) {
    const std::string gid = registerPlayer("alice");
    auto get = [&] { return signedPost("gettraining.php", {{"GID", gid}}, {"GID"}); };
    Answer a = get();
    ASSERT_TRUE(a.has("GETTRAINING_OK")) << a.body;
    // A player who has posted no training yet reads back this default text, not an empty one.
    EXPECT_EQ(a.at(0, 0), "1_0_0_0_0_0_0_0_0_0_");

    const std::string t = "1_1_1_0_0_0_0_0_0_0_";
    // The hash covers the text first and the id second; the order of the name list sets the order
    // in which the values are hashed.
    ASSERT_TRUE(signedPost("posttraining.php", {{"Training", t}, {"GID", gid}}, {"Training", "GID"})
                    .has("POSTTRAINING"));
    EXPECT_EQ(get().at(0, 0), t);

    // Signed over the id alone, or not a pass text: refused and not stored.
    EXPECT_EQ(
        signedPost("posttraining.php", {{"Training", "1_1_1_1_1_1_1_1_1_1_"}, {"GID", gid}}, {"GID"}).status,
        403);
    // These lack the closing underscore, hold an empty item, use letters, or have no item at all.
    for (const char* bad : {"1_1", "1__0_", "a_b_", "_"})
        EXPECT_FALSE(signedPost("posttraining.php", {{"Training", bad}, {"GID", gid}}, {"Training", "GID"})
                         .has("POSTTRAINING"))
            << bad;
    EXPECT_EQ(get().at(0, 0), t);
    EXPECT_FALSE(signedPost("gettraining.php", {{"GID", "nobody"}}, {"GID"}).has("GETTRAINING_OK"));
}

TEST_F(RecordsTest, AchievementsAreEarnedOnceUpdatedAndListedInOrder) {
    const std::string gid = registerPlayer("alice");
    const std::string other = registerPlayer("bob");
    auto post = [&](const char* script, int t0, int t1, int pass) {
        return signedPost(script,
                          {{"GID", gid},
                           {"Name", "alice"},
                           {"Region", "JP"},
                           {"Type0", std::to_string(t0)},
                           {"Type1", std::to_string(t1)},
                           {"Pass", std::to_string(pass)}},
                          {"GID"});
    };
    auto list = [&](const std::string& id, int type) {
        return signedPost("getachieve.php", {{"GID", id}, {"Type", std::to_string(type)}}, {"GID"});
    };
    ASSERT_TRUE(post("postachieve.php", 2, 3, 1).has("POSTACHIEVE"));
    // Five seconds between the two achievements give their time fields a difference that can be
    // checked below.
    clock->advance(5);
    ASSERT_TRUE(post("postachieve.php", 1, 0, 1).has("POSTACHIEVE"));
    ASSERT_TRUE(post("postachieve.php", 2, 3, 0).has("POSTACHIEVE")); // earned once: stays 1
    // The update script may lower the pass value from 1 to 0, which the plain post just above may
    // not.
    ASSERT_TRUE(post("postachieve_update.php", 1, 0, 0).has("POSTACHIEVE_UPDATE"));

    Answer a = list(gid, 0);
    ASSERT_TRUE(a.has("GETACHIEVE_OK")) << a.body;
    ASSERT_EQ(a.records.size(), 2u);
    // Fields 4 and 5 are compared with themselves, so this line checks the first four values and
    // that the record has six.
    EXPECT_EQ(a.records[0], (std::vector<std::string>{gid, "2", "3", "1", a.at(0, 4), a.at(0, 5)}));
    EXPECT_EQ(a.at(1, 1), "1");
    EXPECT_EQ(a.at(1, 3), "0");
    EXPECT_EQ(a.num(1, 4) - a.num(0, 4), 5);

    // Type 0 lists the achievements of both types, while another number keeps those whose Type0
    // equals it.
    a = list(gid, 2);
    ASSERT_EQ(a.records.size(), 1u);
    EXPECT_EQ(a.at(0, 1), "2");
    // Another player's list is readable; an unknown player has none.
    EXPECT_TRUE(list(other, 0).has("GETACHIEVE_OK"));
    EXPECT_TRUE(list(other, 0).records.empty());
    EXPECT_TRUE(list("nobody", 0).records.empty());
}

} // namespace
} // namespace webtest
