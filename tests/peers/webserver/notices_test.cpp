// Tips and announcements with their server times, the seen markers a logon
// returns, the operator's publishing, and the player messages kept for the
// push delivery.
#include <sstream>

#include "peers/webserver/default_tips.h"
#include "peers/webserver/notice_commands.h"
#include "peers/webserver/store.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

class NoticesTest : public WebServerTest {
protected:
    void SetUp() override {
        options.key = kKey;
        options.dbPath = (dir / "web.db").string();
        startServer();
    }

    int publish(std::vector<std::string> args, std::string* out = nullptr) {
        std::ostringstream o, e;
        const int rc = server->noticeCommand(args, o, e);
        if (out) *out = o.str() + e.str();
        return rc;
    }
    Answer fetch(const std::string& script, const std::string& gid, const char* base = kProd) {
        return signedPost(script, {{"GID", gid}}, {"GID"}, base);
    }
    Answer seen(const std::string& gid, const std::string& type, const std::string& sec) {
        return signedPost("posttipsann.php", {{"GID", gid}, {"TYPE", type}, {"Sec", sec}}, {"TYPE"});
    }
    Answer message(const std::string& script, const std::string& target, const std::string& sender,
                   const std::string& msg, const std::string& forSender, const char* base = kProd) {
        Fields f = {{"msg", msg}, {"TargetGID", target}, {"GIDSender", sender}, {"ForSenderMsg", forSender}};
        f.emplace_back("hash", appHash({target}));
        if (auto it = sessions.find(sender); it != sessions.end()) f.emplace_back("session", it->second);
        return post(script, f, base);
    }
    // The messages waiting for the push delivery, read from the database file.
    std::vector<webserver::StoredMessage> undelivered() {
        std::string error;
        auto store = webserver::Store::open(options.dbPath, &error);
        EXPECT_TRUE(store) << error;
        return store ? store->undeliveredMessages().value_or(std::vector<webserver::StoredMessage>{})
                     : std::vector<webserver::StoredMessage>{};
    }

    TempFolder dir;
};

TEST_F(NoticesTest, ANewDatabaseHasTheDefaultTipsAndPublishedItemsFollowInTimeOrder) {
    const std::string gid = registerPlayer("alice");
    for (const char* base : {kProd, kDev}) {
        const Answer tips = fetch("get_notice.php", gid, base);
        ASSERT_TRUE(tips.has("GETNOTICE_OK"));
        ASSERT_EQ(tips.records.size(), webserver::defaultTips().size());
        EXPECT_EQ(tips.num(0, 0), webserver::kDefaultTipsTime);
        EXPECT_EQ(tips.at(0, 1), webserver::defaultTips()[0]);
        const Answer ann = fetch("get_announce.php", gid, base);
        ASSERT_TRUE(ann.has("GETANN_OK"));
        EXPECT_TRUE(ann.records.empty());
    }

    ASSERT_EQ(publish({"remove", "all"}), 0);
    ASSERT_EQ(publish({"publish", "tip", "Bend your knees <a & b>"}), 0);
    ASSERT_EQ(publish({"publish", "tip", "Follow through"}), 0);
    ASSERT_EQ(publish({"publish", "announcement", "Season two"}), 0);
    const Answer tips = fetch("get_notice.php", gid);
    ASSERT_EQ(tips.records.size(), 2u);
    EXPECT_EQ(tips.at(0, 1), "Bend your knees <a & b>"); // stored and sent as given
    // Both published in the same second: the later one is still newer.
    const std::int64_t now = webserver::serverSeconds(kStartUnix);
    EXPECT_EQ(tips.num(0, 0), now);
    EXPECT_EQ(tips.num(1, 0), now + 1);
    const Answer ann = fetch("get_announce.php", gid);
    ASSERT_EQ(ann.records.size(), 1u);
    EXPECT_EQ(ann.num(0, 0), now);

    std::string listed;
    ASSERT_EQ(publish({"list"}, &listed), 0);
    EXPECT_NE(listed.find("\ttip\t" + std::to_string(now) + "\tBend your knees"), std::string::npos);
    const std::string firstId = listed.substr(0, listed.find('\t'));
    ASSERT_EQ(publish({"remove", firstId}), 0);
    EXPECT_EQ(publish({"remove", firstId}), 1); // gone already
    EXPECT_EQ(fetch("get_notice.php", gid).records.size(), 1u);
    // After a removal a new item is still newer than every earlier one.
    ASSERT_EQ(publish({"remove", "all"}), 0);
    ASSERT_EQ(publish({"publish", "tip", "Again"}), 0);
    EXPECT_EQ(fetch("get_notice.php", gid).num(0, 0), now + 2);
}

TEST_F(NoticesTest, PublishRefusesBadCommandLines) {
    const std::string big(webserver::kNoticeTextBytes + 1, 'x');
    for (const auto& args : std::vector<std::vector<std::string>>{{"publish", "news", "x"},
                                                                  {"publish", "tip", ""},
                                                                  {"publish", "tip", big},
                                                                  {"publish", "tip", "bad\x01"},
                                                                  {"publish", "tip", "\xff"},
                                                                  {"remove", "x1"},
                                                                  {"list", "extra"}})
        EXPECT_EQ(publish(args), 2) << args[0] << " " << args.back().substr(0, 10);
    EXPECT_EQ(publish({"remove", "999"}), 1);
}

TEST_F(NoticesTest, SeenMarkersAreStoredForTheOwnSessionAndReturnedAtLogon) {
    const std::string gid = registerPlayer("alice");
    EXPECT_TRUE(seen(gid, "Tips_Sec", "345").has("POSTTIPSANN"));
    EXPECT_TRUE(seen(gid, "Ann_Sec", "678").has("POSTTIPSANN"));
    // Bad input changes nothing.
    for (const auto& [type, sec] : std::vector<std::pair<std::string, std::string>>{
             {"Other_Sec", "1"}, {"Tips_Sec", "x"}, {"Tips_Sec", "-5"}, {"Tips_Sec", "1.5"}, {"Ann_Sec", ""}})
        EXPECT_EQ(seen(gid, type, sec).status, 400) << type << " " << sec;
    // The hash covers the type, not the player id.
    const Answer wrongHash = post("posttipsann.php", {{"GID", gid},
                                                      {"TYPE", "Tips_Sec"},
                                                      {"Sec", "9"},
                                                      {"hash", appHash({gid})},
                                                      {"session", sessions[gid]}});
    EXPECT_EQ(wrongHash.status, 403);
    // Another player's session cannot move them.
    const std::string eve = registerPlayer("eve");
    const Answer foreign = post("posttipsann.php", {{"GID", gid},
                                                    {"TYPE", "Tips_Sec"},
                                                    {"Sec", "9"},
                                                    {"hash", appHash({"Tips_Sec"})},
                                                    {"session", sessions[eve]}});
    EXPECT_EQ(foreign.status, 403);

    const Answer a = login("alice", "secret1");
    ASSERT_TRUE(a.has("GETRECORD_OK"));
    EXPECT_EQ(a.num(0, 13), 345);
    EXPECT_EQ(a.num(0, 14), 678);
}

TEST_F(NoticesTest, AMessageIsKeptForEachSideUntilDelivered) {
    const std::string alice = registerPlayer("alice");
    const std::string bob = registerPlayer("bob");
    const std::string text = "alice challenged you: 42 points! <b>&amp;</b>";
    EXPECT_TRUE(message("pushmsg2other_T3.php", bob, alice, text, "You challenged bob").has("PUSHMSG2OTHER"));
    EXPECT_TRUE(message("pushmsg2other_T2.php", alice, bob, "bob answered", "You answered", kDev)
                    .has("PUSHMSG2OTHER"));

    auto waiting = undelivered();
    ASSERT_EQ(waiting.size(), 4u);
    EXPECT_EQ(waiting[0].receiverGid, bob);
    EXPECT_EQ(waiting[0].senderGid, alice);
    EXPECT_EQ(waiting[0].text, text);
    EXPECT_FALSE(waiting[0].senderCopy);
    EXPECT_EQ(waiting[0].time, webserver::serverSeconds(kStartUnix));
    EXPECT_EQ(waiting[1].receiverGid, alice);
    EXPECT_EQ(waiting[1].text, "You challenged bob");
    EXPECT_TRUE(waiting[1].senderCopy);
    EXPECT_EQ(waiting[2].receiverGid, alice);
    EXPECT_EQ(waiting[2].text, "bob answered");

    std::string error;
    auto store = webserver::Store::open(options.dbPath, &error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->markMessageDelivered(waiting[0].id, 100), webserver::StoreResult::Ok);
    EXPECT_EQ(store->markMessageDelivered(waiting[0].id, 101), webserver::StoreResult::NotFound);
    EXPECT_EQ(undelivered().size(), 3u);
}

TEST_F(NoticesTest, RefusedMessagesStoreNothing) {
    const std::string alice = registerPlayer("alice");
    const std::string bob = registerPlayer("bob");
    const std::string big(513, 'm');
    EXPECT_EQ(message("pushmsg2other_T3.php", "0123456789abcdef", alice, "hi", "you").status, 404); // unknown
    EXPECT_EQ(message("pushmsg2other_T3.php", bob, alice, big, "you").status, 413);
    EXPECT_EQ(message("pushmsg2other_T3.php", bob, alice, "hi", big).status, 413);
    EXPECT_EQ(message("pushmsg2other_T3.php", bob, alice, "\xc3(", "you").status, 400);
    // In another player's name: the sender's own session is needed.
    Fields forged = {{"msg", "hi"},           {"TargetGID", bob},       {"GIDSender", alice},
                     {"ForSenderMsg", "you"}, {"hash", appHash({bob})}, {"session", sessions[bob]}};
    EXPECT_EQ(post("pushmsg2other_T3.php", forged).status, 403);
    forged.pop_back();
    EXPECT_EQ(post("pushmsg2other_T3.php", forged).status, 403);
    EXPECT_TRUE(undelivered().empty());
}

} // namespace
} // namespace webtest
