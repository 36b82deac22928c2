// The one friends filter of the friends lists and the friends rank: Base64
// of decimal ids joined by ",", the platform given by the region, the ids
// mapped to players through their linked social accounts. The rankings and
// the opponents list read the same filter the same way.
#include "peers/webserver/friends_filter.h"
#include "peers/webserver/store.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

using Ids = std::vector<std::string>;

TEST(FriendsFilterReader, KeepsDigitIdsOnceAndRefusesWhatIsNotBase64) {
    struct Case {
        std::string text;
        Ids ids;
    };
    const Case cases[] = {
        {"1001,1002", {"1001", "1002"}},
        {"0", {}}, // names nobody
        {"", {}},
        {"12,3x,'1 OR 1=1,45,,", {"12", "45"}},
        {"9,9,8,9", {"9", "8"}},
        {" 12,13 ", {}},            // no blanks around ids
        {"TT:1001,1002", {"1002"}}, // the old prefixed form names only what is plain
        {"12345678901234567890,123456789012345678901", {"12345678901234567890"}},
    };
    for (const auto& c : cases) {
        const auto f = webserver::readFriendsFilter("TT", base64(c.text));
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(f->ids, c.ids) << c.text;
        EXPECT_EQ(f->platform, "TT");
    }
    for (const char* bad : {"%%%", "MTAwMQ", "MTAw MQ==", "'; DROP TABLE social_links; --"})
        EXPECT_FALSE(webserver::readFriendsFilter("TT", bad)) << bad;

    std::string many;
    for (int i = 1; i <= 10005; ++i)
        many += std::to_string(i) + ",";
    const auto f = webserver::readFriendsFilter("FB", base64(many));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ids.size(), webserver::kMaxFriendIds);
    EXPECT_EQ(f->ids.back(), "10000");
    EXPECT_EQ((webserver::FriendsFilter{"TT", {"12", "34"}}.idsJson()), R"(["12","34"])");

    EXPECT_EQ(webserver::friendsPlatform("TTSel"), "TT");
    EXPECT_EQ(webserver::friendsPlatform("FBSel"), "FB");
    EXPECT_FALSE(webserver::friendsPlatform("none"));
    EXPECT_FALSE(webserver::friendsPlatform("ttsel"));
}

class FriendsTest : public WebServerTest {
protected:
    void SetUp() override {
        options.key = kKey;
        options.dbPath = (folder / "web.db").string();
        startServer();
        std::string error;
        store = webserver::Store::open(options.dbPath, &error);
        ASSERT_TRUE(store) << error;
    }
    Answer rank(const std::string& gid, const std::string& region, const std::string& filter) {
        return post("getrank_T3.php", {{"GID", gid},
                                       {"Region", region},
                                       {"SelType", "AC_High"},
                                       {"SelTypeTime", "AC_HighTime"},
                                       {"ShowQty", "20"},
                                       {"hash", appHash({gid})},
                                       {"SelWhat", filter}});
    }
    Answer others(const std::string& gid, const std::string& region, const std::string& filter) {
        return signedPost("getplayerac_test.php", {{"GID", gid}, {"Region", region}, {"SelWhat", filter}},
                          {"GID"});
    }
    Answer ownRank(const std::string& gid, int value, const std::string& filter) {
        return signedPost("get_player_rank_friends.php",
                          {{"GID", gid},
                           {"SelType", "AC_High"},
                           {"TypeValue", std::to_string(value)},
                           {"SocialData", filter},
                           {"SelTypeTime", "AC_HighTime"}},
                          {"GID"});
    }
    static Ids column(const Answer& a, std::size_t index) {
        Ids out;
        for (std::size_t i = 0; i < a.records.size(); ++i)
            out.push_back(a.at(i, index));
        return out;
    }
    TempFolder folder;
    std::unique_ptr<webserver::Store> store;
};

TEST_F(FriendsTest, BothListsReadOneFilterThroughTheLinkedAccountsOfItsPlatform) {
    const std::string a = registerPlayer("alice"), b = registerPlayer("bob"), c = registerPlayer("carol");
    const std::string d = registerPlayer("dave"); // linked, no arcade best
    postScore(a, "AC", 10, 10);
    postScore(b, "AC", 20, 20);
    postScore(c, "AC", 30, 30);
    heartbeat(b);
    clock->advance(5);
    heartbeat(d);
    // As the Twitter logon links them; carol's Facebook id equals bob's Twitter id.
    ASSERT_EQ(store->linkSocialId(a, "TT", "1001"), webserver::StoreResult::Ok);
    ASSERT_EQ(store->linkSocialId(b, "TT", "1002"), webserver::StoreResult::Ok);
    ASSERT_EQ(store->linkSocialId(c, "FB", "1002"), webserver::StoreResult::Ok);
    ASSERT_EQ(store->linkSocialId(d, "TT", "1004"), webserver::StoreResult::Ok);

    const std::string filter = base64("1001,1002,1004,5' OR 1=1 --,0");
    EXPECT_EQ(column(rank(a, "TTSel", filter), 6), (Ids{"bob", "alice"}));
    EXPECT_EQ(column(rank(a, "FBSel", filter), 6), (Ids{"carol"}));
    // The opponents list leaves out the asking player, most recently seen first.
    EXPECT_EQ(column(others(a, "TTSel", filter), 6), (Ids{"dave", "bob"}));
    EXPECT_EQ(column(others(a, "FBSel", filter), 6), (Ids{"carol"}));
    EXPECT_EQ(ownRank(a, 10, base64("1001,1002")).num(0, 0), 2);
    EXPECT_EQ(ownRank(c, 30, base64("1001,1002")).num(0, 0), 1) << "Twitter ids: carol is not among them";

    // The filter that names nobody, friends nobody linked, and Base64 of no
    // ids ("none" decodes to three bytes that are no digits).
    for (const std::string& none : {base64("0"), base64("77,78"), std::string("none")}) {
        const Answer r = rank(a, "TTSel", none), o = others(a, "TTSel", none);
        ASSERT_TRUE(r.has("GETRANK_OK") && o.has("GETOTHER_OK")) << r.body << o.body;
        EXPECT_TRUE(r.records.empty());
        EXPECT_TRUE(o.records.empty());
    }
    // Not a filter at all: refused by every script that reads one.
    for (const std::string& bad : {std::string("%%%"), base64("1001") + "!", std::string("MTAwMQ")}) {
        EXPECT_EQ(rank(a, "TTSel", bad).status, 400) << bad;
        EXPECT_EQ(others(a, "TTSel", bad).status, 400) << bad;
        EXPECT_EQ(ownRank(a, 10, bad).status, 400) << bad;
    }
    // A filter past the field's size is refused before it is read; one that
    // fits, with thousands of ids, is answered.
    std::string huge;
    for (int i = 0; i < 10000; ++i)
        huge += std::to_string(1000000000 + i) + ",";
    EXPECT_EQ(rank(a, "TTSel", base64(huge)).status, 413);
    EXPECT_EQ(others(a, "TTSel", base64(huge)).status, 413);
    std::string fitting;
    for (int i = 0; i < 8000; ++i)
        fitting += std::to_string(2000 + i) + ",";
    fitting += "1002";
    EXPECT_EQ(column(rank(a, "TTSel", base64(fitting)), 6), (Ids{"bob"}));
    EXPECT_EQ(column(others(a, "TTSel", base64(fitting)), 6), (Ids{"bob"}));
    // Nothing the filters carried changed the links.
    EXPECT_EQ(column(others(a, "TTSel", filter), 6), (Ids{"dave", "bob"}));
}

} // namespace
} // namespace webtest
