// Devices register, hold a long poll and get each notification once, in
// order, across reconnects and dropped connections.
#include <string_view>
#include <thread>

#include "tests/peers/push/push_fixture.h"

namespace pushtest {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

TEST_F(PushTest, DevicesRegisterWithTheApplicationId) {
    const Device a = registerDevice();
    const Device b = registerDevice();
    // A version-4 UUID.
    ASSERT_EQ(a.id.size(), 36u) << a.id;
    // Dashes stand at 8, 13, 18 and 23, and lower-case hex digits everywhere else.
    for (std::size_t i = 0; i < a.id.size(); ++i)
        EXPECT_TRUE(i == 8 || i == 13 || i == 18 || i == 23
                        ? a.id[i] == '-'
                        : std::string_view("0123456789abcdef").find(a.id[i]) != std::string_view::npos)
            << a.id;
    // Position 14 holds the version digit. Position 19 starts with the variant bits 10, which
    // leaves 8, 9, a or b.
    EXPECT_EQ(a.id[14], '4');
    EXPECT_NE(std::string("89ab").find(a.id[19]), std::string::npos) << a.id;
    EXPECT_EQ(a.token.size(), 64u);
    EXPECT_EQ(a.token.find_first_not_of("0123456789abcdef"), std::string::npos) << a.token;
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.token, b.token);

    // An unknown application id is forbidden (403), a missing one or a body that is not JSON is
    // malformed (400), and a GET is the wrong method (405).
    EXPECT_EQ(post("/api/v1/players", R"({"app_id":"5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f14"})").status, 403);
    EXPECT_EQ(post("/api/v1/players", R"({"app":"x"})").status, 400);
    EXPECT_EQ(post("/api/v1/players", "app_id=x").status, 400);
    EXPECT_EQ(exchange("GET /api/v1/players HTTP/1.1\r\n\r\n").status, 405);
}

TEST_F(PushTest, NotificationsArriveInOrderWithTheirButtonsAndData) {
    const Device d = registerDevice();
    // A braced list becomes an object when each element is a pair that starts with a string. The
    // list under "buttons" holds two such objects instead, so it stays an array.
    const nlohmann::json extra = {
        {"title", "Challenge"},
        {"buttons", {{{"id", "accept"}, {"text", "Accept"}}, {{"id", "later"}, {"text", "Later"}}}},
        {"data", {{"kind", "challenge"}, {"from", 42}}}};
    EXPECT_EQ(send({d.id}, "first").status, 200);
    const Response sent = send({d.id}, "second \xe2\x9c\x93", extra);
    EXPECT_EQ(sent.json.value("recipients", 0), 1) << sent.body;
    EXPECT_EQ(send({d.id}, "third").status, 200);

    const Response r = poll(d, 0);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(bodies(r), (Strings{"first", "second \xe2\x9c\x93", "third"}));
    const auto& list = r.json["notifications"];
    // Numbering starts at 1 and follows the order of sending.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i].value("seq", 0), i + 1);
    EXPECT_EQ(list[1]["title"], "Challenge");
    EXPECT_EQ(list[1]["buttons"], extra["buttons"]);
    EXPECT_EQ(list[1]["data"], extra["data"]);
    // The two fallbacks differ, so ids missing on both sides cannot pass as equal.
    EXPECT_EQ(list[1].value("id", ""), sent.json.value("id", "x"));
    EXPECT_FALSE(list[0].contains("buttons"));
    EXPECT_EQ(r.json.value("cursor", 0), 3);

    // The next poll acknowledges them: they are gone, also for a poll that
    // asks from the start again.
    EXPECT_TRUE(bodies(poll(d, 3)).empty());
    EXPECT_TRUE(bodies(poll(d, 0)).empty());
}

TEST_F(PushTest, OneKeepAliveConnectionHoldsEachPollUntilANotification) {
    const Device d = registerDevice();
    RawConnection device(server->port());
    std::uint64_t cursor = 0;
    // Each round reuses the socket and asks from the cursor of the previous answer, which
    // acknowledges the notification just read.
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(device.write(pollRequest(d, cursor, 30)));
        // A time-out here leaves the connection open, so the later read() gets the answer to this
        // same poll.
        EXPECT_FALSE(device.read(150ms)) << "the poll is held while nothing is queued";
        EXPECT_EQ(send({d.id}, text).status, 200);
        const auto r = device.read();
        ASSERT_TRUE(r);
        EXPECT_EQ(bodies(*r), Strings{text});
        EXPECT_FALSE(r->closes());
        cursor = r->json.value("cursor", 0);
    }
    EXPECT_EQ(cursor, 3u);
}

TEST_F(PushTest, AHeldPollEndsEmptyAfterItsWait) {
    const Device d = registerDevice();
    RawConnection device(server->port());
    // The poll waits one second of real time, as the fixture's clock is not moved. Reading for up
    // to 3 s leaves room for a slow machine.
    ASSERT_TRUE(device.write(pollRequest(d, 0, 1)));
    const auto r = device.read(3s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_TRUE(bodies(*r).empty());
    // The cursor stays where the poll started. The fallback -1 keeps a missing cursor from passing
    // as 0.
    EXPECT_EQ(r->json.value("cursor", -1), 0);
}

TEST_F(PushTest, AReconnectGetsWhatWasMissedExactlyOnce) {
    const Device d = registerDevice();
    send({d.id}, "seen");
    {
        RawConnection first(server->port());
        ASSERT_TRUE(first.write(pollRequest(d, 0, 30)));
        const auto r = first.read();
        ASSERT_TRUE(r);
        EXPECT_EQ(bodies(*r), Strings{"seen"});
        ASSERT_TRUE(first.write(pollRequest(d, 1, 30))); // acknowledges "seen", then the device goes away
        EXPECT_FALSE(first.read(100ms));
    }
    // Gives the server time to notice the closed connection before the next notifications are
    // sent.
    std::this_thread::sleep_for(50ms);
    send({d.id}, "missed 1");
    send({d.id}, "missed 2");

    RawConnection again(server->port());
    ASSERT_TRUE(again.write(pollRequest(d, 1, 30)));
    const auto r = again.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(bodies(*r), (Strings{"missed 1", "missed 2"}));
    // Acknowledges both and, with a wait of 0, returns at once. A notification queued twice would
    // show up here.
    ASSERT_TRUE(again.write(pollRequest(d, 3, 0)));
    const auto after = again.read();
    ASSERT_TRUE(after);
    EXPECT_TRUE(bodies(*after).empty());
}

TEST_F(PushTest, AConnectionDroppedMidReplyLosesNothing) {
    const Device d = registerDevice();
    // A reply of about 400 KB, more than the socket buffers take at once.
    const std::string big(4000, 'x');
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(send({d.id}, std::to_string(i) + big).status, 200);
    {
        // The small receive buffer makes the client's side fill up early, so the server cannot
        // hand over the whole reply before the connection is cut.
        RawConnection cut(server->port(), 4096);
        ASSERT_TRUE(cut.write(pollRequest(d, 0, 30)));
        EXPECT_EQ(cut.readSome(1000).size(), 1000u);
        std::this_thread::sleep_for(50ms); // the server is stuck part way through the reply
    }
    // Starting from 0 acknowledges nothing, so all hundred must come again in order, although part
    // of them had already been sent.
    const Response r = poll(d, 0);
    const Strings got = bodies(r);
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[i], std::to_string(i) + big);

    // Dropped while the poll was held: the notification waits for the next.
    {
        RawConnection held(server->port());
        ASSERT_TRUE(held.write(pollRequest(d, 100, 30)));
        EXPECT_FALSE(held.read(100ms));
    }
    std::this_thread::sleep_for(50ms);
    // The device counts as a recipient even with no poll open, because the notification is queued
    // for it.
    EXPECT_EQ(send({d.id}, "after the drop").json.value("recipients", 0), 1);
    EXPECT_EQ(bodies(poll(d, 100)), Strings{"after the drop"});
}

// A device has one held poll at a time. The newer request ends the older one with an empty answer,
// and what is sent afterwards goes to the newer one.
TEST_F(PushTest, ANewerPollReplacesTheHeldOne) {
    const Device d = registerDevice();
    RawConnection stale(server->port());
    ASSERT_TRUE(stale.write(pollRequest(d, 0, 30)));
    // Besides showing that the poll is held, this gives it time to reach the server first.
    // Otherwise the two polls could arrive in the opposite order.
    EXPECT_FALSE(stale.read(100ms));
    RawConnection fresh(server->port());
    ASSERT_TRUE(fresh.write(pollRequest(d, 0, 30)));
    const auto ended = stale.read();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(bodies(*ended).empty());
    send({d.id}, "to the fresh one");
    const auto r = fresh.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(bodies(*r), Strings{"to the fresh one"});
}

// Polling from 0 acknowledges nothing, so only age removes notifications here. "old" is 24 h less
// 1 ms old at the first poll and exactly 24 h at the second, where it is gone, while "newer" is
// then 12 h old.
TEST_F(PushTest, NotificationsAreKeptForADay) {
    const Device d = registerDevice();
    send({d.id}, "old");
    clock->advance(12h);
    send({d.id}, "newer");
    clock->advance(12h - 1ms);
    EXPECT_EQ(bodies(poll(d, 0)), (Strings{"old", "newer"}));
    clock->advance(1ms);
    EXPECT_EQ(bodies(poll(d, 0)), Strings{"newer"});
    clock->advance(12h);
    EXPECT_TRUE(bodies(poll(d, 0)).empty());
    EXPECT_EQ(send({d.id}, "next").status, 200);
    // The two expired notifications had numbers 1 and 2. Had the count started over, a device
    // asking from 2 would miss the new one.
    EXPECT_EQ(poll(d, 2).json["notifications"][0].value("seq", 0), 3) << "numbers go on after expiry";
}

TEST_F(PushTest, ASendRepeatedWithItsIdempotencyKeyAnswersAsBeforeAndQueuesNothing) {
    const Device d = registerDevice();
    // Builds the extra member that send() merges into its request.
    const auto keyed = [](const char* key) { return nlohmann::json{{"idempotency_key", key}}; };
    const Response first = send({d.id}, "once", keyed("msg-1"));
    ASSERT_EQ(first.status, 200) << first.body;
    const Response again = send({d.id}, "once", keyed("msg-1"));
    EXPECT_EQ(again.status, 200);
    // The whole body is compared, so the repeat has to return the stored answer and not a similar
    // new one.
    EXPECT_EQ(again.body, first.body); // the same notification id and recipients
    EXPECT_EQ(send({d.id}, "other", keyed("msg-2")).status, 200);
    // A refused send is not remembered: the key may be used once an id can take it.
    EXPECT_EQ(send({"no-such-player"}, "later", keyed("msg-3")).status, 400);
    EXPECT_EQ(send({d.id}, "later", keyed("msg-3")).status, 200);
    EXPECT_EQ(bodies(poll(d, 0)), (Strings{"once", "other", "later"}));

    // Kept for a day.
    clock->advance(24h);
    // After a day the key is free again, so the same request makes a new notification with its own
    // id. It is the fourth in the queue, which is why the poll asks from 3.
    EXPECT_NE(send({d.id}, "once", keyed("msg-1")).json.value("id", ""), first.json.value("id", ""));
    EXPECT_EQ(bodies(poll(d, 3)), Strings{"once"});

    // An empty key, a number instead of a text, and a key of 129 characters.
    for (const nlohmann::json& bad :
         {nlohmann::json{{"idempotency_key", ""}}, nlohmann::json{{"idempotency_key", 7}},
          nlohmann::json{{"idempotency_key", std::string(129, 'k')}}})
        EXPECT_EQ(send({d.id}, "x", bad).status, 400) << bad.dump();
}

// The same server object is started again, and its devices and queues must survive. The poll asks
// for the port anew, so a changed port does not matter.
TEST_F(PushTest, StopAndStartKeepDevicesAndTheirNotifications) {
    const Device d = registerDevice();
    send({d.id}, "kept");
    server->stop();
    ASSERT_TRUE(server->start());
    EXPECT_EQ(bodies(poll(d, 0)), Strings{"kept"});
}

} // namespace
} // namespace pushtest
