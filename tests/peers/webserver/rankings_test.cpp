// Rankings and ladder standings over real HTTP: world, country and friends
// lists with their order and ties, the player's own rank in each, the
// ladder with its records, and bad input that must change nothing.
#include "peers/webserver/store.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

// Runs the server on a database file, not only through scripts, so that a test can open the same
// data itself and add entries directly.
class RankingsTest : public WebServerTest {
protected:
    // Replaces the base class's SetUp without calling it. The key and path must be set before
    // startServer(), which uses the options.
    void SetUp() override {
        options.key = kKey;
        options.dbPath = (folder / "web.db").string();
        startServer();
    }
    // A second connection to the server's database for what no script
    // stores here (linked social ids, ladder entries).
    webserver::Store& store() {
        // Opened on first use, by which time SetUp has started the server on this file, and kept
        // for the rest of the test.
        if (!store_) {
            std::string error;
            store_ = webserver::Store::open(options.dbPath, &error);
            EXPECT_TRUE(store_) << error;
        }
        return *store_;
    }
    // The hash covers only the GID, so tests can alter the other fields and still get past the
    // hash check to the checks on those fields.
    Answer rank(const std::string& gid, const std::string& region, const std::string& type = "AC_High",
                const std::string& selWhat = "none", const std::string& qty = "20",
                const char* base = kProd) {
        // "SelWhat" comes after the hash, as the app sends it.
        return post("getrank_T3.php",
                    {{"GID", gid},
                     {"Region", region},
                     {"SelType", type},
                     {"SelTypeTime", type + "Time"},
                     {"ShowQty", qty},
                     {"hash", appHash({gid})},
                     {"SelWhat", selWhat}},
                    base);
    }
    // Asks for one player's place. For a known player the stored best counts, which is why tests
    // may send 0. For an unknown one the value sent counts: 30 against bests of 50, 30 and 30
    // gives place 4.
    Answer ownRank(const std::string& script, const std::string& gid, int value, Fields extra = {},
                   const std::string& type = "AC_High") {
        Fields f{{"GID", gid}, {"SelType", type}, {"TypeValue", std::to_string(value)}};
        for (auto& e : extra)
            f.push_back(e);
        f.emplace_back("SelTypeTime", type + "Time");
        return signedPost(script, f, {"GID"});
    }
    // Collects one field from each record in the order received. The name is field 6 in the
    // ranking lists and field 4 in the ladder.
    std::vector<std::string> names(const Answer& a, std::size_t nameIndex = 6) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < a.records.size(); ++i)
            out.push_back(a.at(i, nameIndex));
        return out;
    }
    // Declared before store_, so it is destroyed after it and the connection is closed before the
    // folder goes away.
    TempFolder folder;
    std::unique_ptr<webserver::Store> store_;
};

using Names = std::vector<std::string>;

TEST_F(RankingsTest, WorldListIsBestFirstWithTiesByTimeAndOwnRanksMatchIt) {
    const std::string a = registerPlayer("alice");
    const std::string b = registerPlayer("bob", "secret1", "France");
    const std::string c = registerPlayer("carol");
    const std::string d = registerPlayer("dave"); // no best: not listed
    ASSERT_EQ(postScore(a, "AC", 30, 30).at(0, 0), "Done0");
    // The clock moves between posts so that equal scores get different times: alice has 30 at the
    // start and carol 30 ten seconds later, which puts alice first.
    clock->advance(5);
    ASSERT_EQ(postScore(b, "AC", 50, 50).at(0, 0), "Done0");
    clock->advance(5);
    ASSERT_EQ(postScore(c, "AC", 30, 30).at(0, 0), "Done0"); // same as alice, later
    // Gives carol a best of another type, which must neither show up in the AC list nor change her
    // place there.
    ASSERT_EQ(postScore(c, "SB", 9, 9).at(0, 0), "Done0");

    for (const char* base : {kProd, kDev}) {
        const Answer r = rank(a, "none", "AC_High", "none", "20", base);
        ASSERT_TRUE(r.has("GETRANK_OK")) << r.body;
        EXPECT_EQ(names(r), (Names{"bob", "alice", "carol"}));
        EXPECT_EQ(r.at(0, 0), b);
        EXPECT_EQ(r.at(0, 4), "50");
        // Bob posted after the first step of the clock, so the time listed is that of his best and
        // not of the request.
        EXPECT_EQ(r.num(0, 5), webserver::serverSeconds(kStartUnix + 5));
        EXPECT_EQ(r.at(0, 8), "FR");
        EXPECT_EQ(r.at(1, 1), "na");
        EXPECT_EQ(r.at(1, 3), "0");
    }
    // The quantity cuts the list after sorting, so the best two remain and not the first two
    // registered.
    EXPECT_EQ(names(rank(a, "none", "AC_High", "none", "2")), (Names{"bob", "alice"}));
    EXPECT_EQ(names(rank(a, "none", "SB_High")), (Names{"carol"}));

    // Dave has no best and is not in the list, but still gets a place behind the three who are.
    const std::vector<std::pair<std::string, int>> expected = {{b, 1}, {a, 2}, {c, 3}, {d, 4}};
    for (const auto& [gid, place] : expected) {
        const Answer r = ownRank("get_player_rank_T2.php", gid, 0);
        ASSERT_TRUE(r.has("GETPLAYERRANK_OK")) << r.body;
        EXPECT_EQ(r.num(0, 0), place) << gid;
    }
    // The same order on every call.
    EXPECT_EQ(rank(a, "none").body, rank(c, "none").body);
    // An unknown player is placed by the value sent, behind equal bests.
    EXPECT_EQ(ownRank("get_player_rank_T2.php", "ffffffffffffffff", 30).num(0, 0), 4);
    // Carol is third in AC but first in SB, so places are counted within one type.
    EXPECT_EQ(ownRank("get_player_rank_T2.php", c, 0, {}, "SB_High").num(0, 0), 1);
}

TEST_F(RankingsTest, CountryListAndRankCoverOnlyThatCountry) {
    const std::string a = registerPlayer("alice");                    // JP
    const std::string b = registerPlayer("bob", "secret1", "France"); // FR
    const std::string c = registerPlayer("carol");                    // JP
    postScore(a, "AC", 10, 10);
    postScore(b, "AC", 90, 90);
    postScore(c, "AC", 20, 20);
    EXPECT_EQ(names(rank(a, "JP")), (Names{"carol", "alice"}));
    EXPECT_EQ(names(rank(a, "FR")), (Names{"bob"}));
    // A country without players is a normal answer with an empty list, not an error.
    const Answer unknown = rank(a, "QQ");
    ASSERT_TRUE(unknown.has("GETRANK_OK"));
    EXPECT_TRUE(unknown.records.empty());

    // Alice's 10 is behind carol's 20 in JP, giving place 2. Bob's 90 counts only in the world,
    // where she is third.
    EXPECT_EQ(ownRank("get_player_rank_country.php", a, 10, {{"Region", "JP"}}).num(0, 0), 2);
    EXPECT_EQ(ownRank("get_player_rank_country.php", b, 90, {{"Region", "FR"}}).num(0, 0), 1);
    // "none" is the world.
    EXPECT_EQ(ownRank("get_player_rank_country.php", a, 10, {{"Region", "none"}}).num(0, 0), 3);
}

TEST_F(RankingsTest, LadderStandingsCarryEachEntrysRecord) {
    const std::string a = registerPlayer("alice");
    const std::string b = registerPlayer("bob");
    const std::string c = registerPlayer("carol");
    const std::int64_t now = webserver::serverSeconds(kStartUnix);
    // Alice and carol both enter 40, with alice 20 seconds earlier, so the order below also tests
    // the tie rule. Carol's SB entry must stay out of the AC ladder.
    ASSERT_EQ(store().enterLadder(a, "AC", 40, "1_1_2@", now), webserver::StoreResult::Ok);
    ASSERT_EQ(store().enterLadder(b, "AC", 60, "1_1_3@", now + 10), webserver::StoreResult::Ok);
    ASSERT_EQ(store().enterLadder(c, "AC", 40, "1_2_2@", now + 20), webserver::StoreResult::Ok);
    ASSERT_EQ(store().enterLadder(c, "SB", 7, "1_1_1@", now), webserver::StoreResult::Ok);

    // The script takes the long type names, such as "ARCADE", while the store was given "AC". The
    // match is case-sensitive, so "arcade" is refused below.
    auto ladder = [&](const std::string& type) {
        return signedPost("getrank_ladder.php", {{"GID", a}, {"SelType", type}}, {"GID"});
    };
    const Answer r = ladder("ARCADE");
    ASSERT_TRUE(r.has("GETRANKLD_OK")) << r.body;
    EXPECT_EQ(names(r, 4), (Names{"bob", "alice", "carol"}));
    EXPECT_EQ(r.at(0, 0), b);
    EXPECT_EQ(r.at(0, 5), "1_1_3@");
    EXPECT_EQ(r.at(0, 6), "60");
    EXPECT_EQ(r.at(0, 7), "1");
    // The entry time, counted in seconds from the server's epoch, is sent as a readable date.
    EXPECT_EQ(r.at(0, 8), "23 Dec 2026");
    EXPECT_EQ(names(ladder("SINGLEBALL"), 4), (Names{"carol"}));
    EXPECT_EQ(ladder("arcade").status, 400);
}

TEST_F(RankingsTest, BadFieldsAreRefusedAndChangeNothing) {
    const std::string a = registerPlayer("alice");
    postScore(a, "AC", 10, 10);
    // The list is kept as text and compared at the end, so a change made by one of the bad
    // requests would show.
    const std::string before = rank(a, "none").body;
    const std::string sql = "'; DROP TABLE scores; --";
    const std::string shortSql = "' OR 1=1--"; // fits the 16-byte fields
    // Every field of the list request in turn.
    EXPECT_EQ(rank(sql, "none").status, 200); // any GID may read the public list
    // This text is 24 bytes long and is refused for its length, before its content matters.
    EXPECT_EQ(rank(a, sql).status, 413);
    // At 10 bytes this one gets through the length check. Pasted into a query it could match every
    // row, so the empty list shows that it was compared as a plain country code.
    const Answer r = rank(a, shortSql);
    ASSERT_TRUE(r.has("GETRANK_OK"));
    EXPECT_TRUE(r.records.empty());
    EXPECT_EQ(rank(a, "none", shortSql).status, 400);
    EXPECT_EQ(rank(a, "none", "AC_High", sql).status, 200); // "SelWhat" is read for friends only
    // With the region "TTSel" the field is used, so the text that was ignored a line earlier is
    // now refused.
    EXPECT_EQ(rank(a, "TTSel", "AC_High", sql).status, 400);
    // A word, a fraction, an empty text and a number too large for 32 bits are refused, not cut
    // down to a usable part.
    for (const char* qty : {"x", "1.5", "", "99999999999"})
        EXPECT_EQ(rank(a, "none", "AC_High", "none", qty).status, 400) << qty;
    // A negative quantity is a valid number and lists nothing. SQLite reads a negative LIMIT as no
    // limit, so passing it on unchanged would list everyone.
    EXPECT_EQ(rank(a, "none", "AC_High", "none", "-5").records.size(), 0u);
    for (const char* v : {"x", "", "1e3"})
        EXPECT_EQ(
            signedPost("get_player_rank_T2.php",
                       {{"GID", a}, {"SelType", "AC_High"}, {"TypeValue", v}, {"SelTypeTime", "AC_HighTime"}},
                       {"GID"})
                .status,
            400);
    EXPECT_EQ(ownRank("get_player_rank_T2.php", a, 10, {}, "XX_High").status, 400);
    // No player belongs to this region, so nobody is ahead and the place is 1.
    EXPECT_EQ(ownRank("get_player_rank_country.php", a, 10, {{"Region", shortSql}}).num(0, 0), 1);
    EXPECT_EQ(ownRank("get_player_rank_friends.php", a, 10, {{"SocialData", sql}}).status, 400);
    // A wrong hash is refused before anything is read.
    EXPECT_EQ(post("getrank_T3.php", {{"GID", a},
                                      {"Region", "none"},
                                      {"SelType", "AC_High"},
                                      {"SelTypeTime", "AC_HighTime"},
                                      {"ShowQty", "20"},
                                      {"hash", appHash({"other"})},
                                      {"SelWhat", "none"}})
                  .status,
              403);
    // Must stay the last check, after the requests above have had their chance to change the list.
    EXPECT_EQ(rank(a, "none").body, before);
}

} // namespace
} // namespace webtest
