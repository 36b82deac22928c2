// The push delivery of player messages against a real push service on
// loopback: each message reaches the receiver's last reported push id once,
// waits while there is none, and survives a service that is off, slow or cuts
// its answers, and a restart of the web server on the same database.
#include <chrono>
#include <thread>

#include "peers/push/push_server.h"
#include "peers/webserver/push_sender.h"
#include "peers/webserver/store.h"
#include "tests/peers/webserver/fault_proxy.h"
#include "tests/peers/webserver/push_device.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

constexpr const char* kRestKey = "delivery-rest-key";

class DeliveryTest : public WebServerTest {
protected:
    void SetUp() override {
        push::Options p;
        p.restKey = kRestKey;
        push = std::make_unique<push::PushServer>(p);
        ASSERT_TRUE(push->start());
        options.key = kKey;
        options.dbPath = (dir / "web.db").string();
        options.pushBase = push->base();
        options.pushRestKey = kRestKey;
        settings.deliveryRetryFirst = 20ms;
        settings.deliveryRetryLongest = 100ms;
        settings.pushSendTimeout = 300ms;
        startServer();
        alice = registerPlayer("alice");
        bob = registerPlayer("bob");
    }
    void TearDown() override {
        server.reset();
        push.reset();
    }
    void report(const std::string& gid, const std::string& name, const std::string& pushId) {
        ASSERT_TRUE(
            signedPost("postospid_T2.php", {{"username", name}, {"GID", gid}, {"OSPID", pushId}}, {"GID"})
                .has("POSTOSPID"));
    }
    // `from` challenges `to`, as the challenge game words it.
    void challenge(const std::string& to, const std::string& from, const std::string& text,
                   const std::string& forSender = "You are challenging.") {
        Fields f = {{"msg", text}, {"TargetGID", to}, {"GIDSender", from}, {"ForSenderMsg", forSender}};
        f.emplace_back("hash", appHash({to}));
        f.emplace_back("session", sessions[from]);
        ASSERT_TRUE(post("pushmsg2other_T3.php", f).has("PUSHMSG2OTHER"));
    }
    // A push service of other limits in place of the first.
    void restartPush(const std::function<void(push::Options&)>& adjust) {
        server.reset();
        push.reset();
        push::Options p;
        p.restKey = kRestKey;
        adjust(p);
        push = std::make_unique<push::PushServer>(p);
        ASSERT_TRUE(push->start());
        options.pushBase = push->base();
        startServer();
    }
    std::vector<webserver::StoredMessage> undelivered() {
        std::string error;
        auto store = webserver::Store::open(options.dbPath, &error);
        EXPECT_TRUE(store) << error;
        return store ? store->undeliveredMessages().value_or(std::vector<webserver::StoredMessage>{})
                     : std::vector<webserver::StoredMessage>{};
    }
    // Whether the undelivered messages come down to `left` within `t` (a
    // message is marked once the service's answer is read, a moment after
    // the device may have it).
    bool undeliveredComesTo(std::size_t left, std::chrono::milliseconds t = 2s) {
        const auto until = std::chrono::steady_clock::now() + t;
        while (undelivered().size() != left && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        return undelivered().size() == left;
    }
    bool deliveredAllWithin(std::chrono::milliseconds t) { return undeliveredComesTo(0, t); }

    TempFolder dir;
    std::unique_ptr<push::PushServer> push;
    std::string alice, bob;
};

TEST(PushSendReply, OnlyATakenNotificationCountsAsDelivered) {
    using webserver::SendVerdict;
    const struct {
        int status;
        const char* body;
        SendVerdict verdict;
    } cases[] = {
        {200, R"({"id":"n1","recipients":1})", SendVerdict::Delivered},
        {200, R"({"id":"n1","recipients":0})", SendVerdict::Retry},
        {200, R"({"id":"n1","recipients":"1"})", SendVerdict::Retry},
        {200, R"({"id":"n1"})", SendVerdict::Retry},
        {200, R"({"id":"n1","recipi)", SendVerdict::Retry}, // cut
        {200, "", SendVerdict::Retry},
        {400, R"({"recipients":0,"invalid_player_ids":["p1"]})", SendVerdict::IdRefused},
        {400, R"({"recipients":0,"invalid_player_ids":["other"]})", SendVerdict::Rejected},
        {400, R"({"recipients":0,"full_player_ids":["p1"]})", SendVerdict::DeviceFull},
        {400, R"({"errors":[""body" is over 4096 bytes"]})", SendVerdict::Rejected},
        {413, "not json", SendVerdict::Rejected},
        {401, R"({"errors":["the REST key is required"]})", SendVerdict::Retry},
        {403, R"({"errors":["unknown app_id"]})", SendVerdict::Retry},
        {404, R"({"errors":["no such endpoint"]})", SendVerdict::Retry},
        {500, R"({"recipients":1})", SendVerdict::Retry},
        {503, "", SendVerdict::Retry},
    };
    for (const auto& c : cases)
        EXPECT_EQ(webserver::readSendReply(c.status, c.body, "p1"), c.verdict) << c.status << " " << c.body;
}

TEST_F(DeliveryTest, EachMessageGoesOnceToTheReceiversLastReportedPushId) {
    PushDevice phoneA(push->port()), phoneB(push->port());
    report(alice, "alice", phoneA.id);
    report(bob, "bob", phoneB.id);
    // The longest text the script takes, in multi-byte letters, arrives whole.
    std::string longest;
    while (longest.size() + 2 <= 512)
        longest += "\xc3\xa9";
    challenge(alice, bob, "bob is challenging you (alice).", "You are challenging (alice).");
    challenge(alice, bob, longest);
    EXPECT_EQ(phoneA.receive(2), (Strings{"bob is challenging you (alice).", longest}));
    EXPECT_EQ(phoneB.receive(2), (Strings{"You are challenging (alice).", "You are challenging."}));
    EXPECT_TRUE(deliveredAllWithin(2s));
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(phoneA.more().empty());
    EXPECT_TRUE(phoneB.more().empty());

    // Alice moves to another phone: what follows goes there only.
    PushDevice phoneA2(push->port());
    report(alice, "alice", phoneA2.id);
    challenge(alice, bob, "again");
    EXPECT_EQ(phoneA2.receive(1), Strings{"again"});
    EXPECT_TRUE(phoneA.more().empty());
}

TEST_F(DeliveryTest, MessagesWaitWhileTheReceiverHasNoPushIdTheServiceKnows) {
    PushDevice phoneB(push->port());
    report(bob, "bob", phoneB.id);
    challenge(alice, bob, "first"); // alice's id is still "none"
    challenge(alice, bob, "second");
    EXPECT_EQ(phoneB.receive(2).size(), 2u); // the sender's copies go at once
    report(alice, "alice", "none");
    report(alice, "alice", "0c1d2e3f-0000-4000-8000-000000000000"); // not a device of the service
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(undelivered().size(), 2u);

    PushDevice phoneA(push->port());
    report(alice, "alice", phoneA.id);
    EXPECT_EQ(phoneA.receive(2), (Strings{"first", "second"}));
    EXPECT_TRUE(deliveredAllWithin(2s));
}

TEST_F(DeliveryTest, AMessageTheServiceRefusesIsKeptAndHoldsUpNoOther) {
    // A service that takes shorter bodies than the web server stores.
    restartPush([](push::Options& p) { p.limits.maxBodyBytes = 16; });
    PushDevice phoneA(push->port()), phoneB(push->port());
    report(alice, "alice", phoneA.id);
    report(bob, "bob", phoneB.id);
    challenge(alice, bob, "a text longer than the service takes", "short");
    challenge(alice, bob, "next", "short too");
    EXPECT_EQ(phoneA.receive(1), Strings{"next"});
    EXPECT_EQ(phoneB.receive(2), (Strings{"short", "short too"}));
    ASSERT_TRUE(undeliveredComesTo(1));
    const auto left = undelivered();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].text, "a text longer than the service takes");
    // Not sent again, by this run or the next.
    server.reset();
    startServer();
    challenge(alice, bob, "after a restart", "short");
    EXPECT_EQ(phoneA.receive(1), Strings{"after a restart"});
    EXPECT_TRUE(undeliveredComesTo(1));
    EXPECT_EQ(undelivered().front().text, "a text longer than the service takes");
}

TEST_F(DeliveryTest, ADeviceWithAFullInboxGetsTheRestInOrderOnceItHasRoom) {
    restartPush([](push::Options& p) { p.book.maxPendingPerDevice = 1; });
    PushDevice phoneA(push->port());
    report(alice, "alice", phoneA.id);
    challenge(alice, bob, "one");
    challenge(alice, bob, "two");
    challenge(alice, bob, "three");
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(undelivered().size(), 5u); // two of alice's, and bob's three copies (he has no id)
    EXPECT_EQ(phoneA.receive(3), (Strings{"one", "two", "three"})); // each poll makes room for the next
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(phoneA.more().empty());
}

TEST_F(DeliveryTest, AnEmptyTextIsKeptButNeverSent) {
    PushDevice phoneA(push->port()), phoneB(push->port());
    report(alice, "alice", phoneA.id);
    report(bob, "bob", phoneB.id);
    challenge(alice, bob, "", "sent");
    challenge(alice, bob, "after it");
    EXPECT_EQ(phoneA.receive(1), Strings{"after it"});
    EXPECT_EQ(phoneB.receive(2), (Strings{"sent", "You are challenging."}));
    ASSERT_TRUE(undeliveredComesTo(1));
    const auto left = undelivered();
    EXPECT_EQ(left[0].text, "");
}

TEST_F(DeliveryTest, AServiceThatIsOffSlowOrCutsItsAnswersStillGetsEachMessageOnce) {
    PushDevice phoneA(push->port()), phoneB(push->port());
    report(alice, "alice", phoneA.id);
    report(bob, "bob", phoneB.id);

    // Off while the message is sent, then on again (its devices kept).
    push->stop();
    challenge(alice, bob, "while off");
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(undelivered().size(), 2u);
    ASSERT_TRUE(push->start());
    EXPECT_EQ(phoneA.receive(1), Strings{"while off"});
    EXPECT_TRUE(deliveredAllWithin(2s));

    // Through a relay whose first answers come too late or are cut off: each
    // send is repeated and the service takes it once.
    server.reset();
    FaultProxy relay(push->port());
    options.pushBase = relay.base();
    startServer();
    for (const auto fault : {FaultProxy::Fault::HoldReply, FaultProxy::Fault::CutReply}) {
        SCOPED_TRACE(static_cast<int>(fault));
        relay.misbehave(fault, 2, 600);
        challenge(alice, bob, "through a bad relay");
        EXPECT_EQ(phoneA.receive(1), Strings{"through a bad relay"});
        EXPECT_TRUE(deliveredAllWithin(5s));
        EXPECT_GE(relay.faultsDone(), 1);
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(phoneA.more().empty());
        phoneB.receive(1);
    }
}

TEST_F(DeliveryTest, ARestartOnTheSameDatabaseSendsNothingTwice) {
    PushDevice phoneA(push->port()), phoneB(push->port());
    report(alice, "alice", phoneA.id);
    report(bob, "bob", phoneB.id);
    challenge(alice, bob, "before the restart");
    EXPECT_EQ(phoneA.receive(1), Strings{"before the restart"});
    ASSERT_TRUE(deliveredAllWithin(2s));

    // Taken by the service, but the answer is lost and the server stops
    // before it can try again: the next start sends it again, under the same
    // key, and the service takes it once.
    server.reset();
    FaultProxy relay(push->port());
    relay.misbehave(FaultProxy::Fault::CutReply, 1000);
    options.pushBase = relay.base();
    settings.deliveryRetryFirst = 1h;
    startServer();
    challenge(alice, bob, "answer lost");
    EXPECT_EQ(phoneA.receive(1), Strings{"answer lost"});
    while (relay.faultsDone() < 1)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(undelivered().size(), 2u); // alice's (taken, not marked) and bob's copy (not sent yet)
    server.reset();

    options.pushBase = push->base();
    settings.deliveryRetryFirst = 20ms;
    startServer();
    EXPECT_TRUE(deliveredAllWithin(2s));
    EXPECT_EQ(phoneB.receive(2), (Strings{"You are challenging.", "You are challenging."}));
    std::this_thread::sleep_for(150ms);
    EXPECT_TRUE(phoneA.more().empty());
    EXPECT_TRUE(phoneB.more().empty());
}

} // namespace
} // namespace webtest
