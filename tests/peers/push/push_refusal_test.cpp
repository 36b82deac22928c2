// Unknown devices, bad credentials, oversized or malformed bodies: refused
// with a clear answer, nothing queued.
#include "tests/peers/push/push_fixture.h"

namespace pushtest {
namespace {

using Strings = std::vector<std::string>;

// Gives an empty string when the reply is not a JSON object or has no "errors", so a search for an
// expected phrase fails the test instead of throwing.
std::string firstError(const Response& r) {
    return r.json.is_object() && r.json.contains("errors") ? r.json["errors"][0].get<std::string>()
                                                           : std::string();
}

TEST_F(PushTest, UnknownPlayerIdsAreReportedAndSkipped) {
    const Device d = registerDevice();
    // One unknown id and the same known id twice: the unknown one is dropped and the doubled one
    // merged, which leaves one recipient out of three entries.
    const Response mixed = send({"nobody", d.id, d.id}, "hello");
    EXPECT_EQ(mixed.status, 200) << mixed.body;
    EXPECT_EQ(mixed.json.value("recipients", 0), 1);
    EXPECT_EQ(mixed.json["invalid_player_ids"], nlohmann::json::array({"nobody"}));
    EXPECT_EQ(bodies(poll(d, 0)), Strings{"hello"}) << "a doubled id gets it once";

    // The second id is a check mark in well-formed UTF-8, so it is refused as unknown and not as
    // bad text. With no known id left the whole request fails, yet both ids are still listed.
    const Response none = send({"nobody", "\xe2\x9c\x93"}, "hello");
    EXPECT_EQ(none.status, 400);
    EXPECT_EQ(none.json["invalid_player_ids"].size(), 2u);

    // An unknown id gives 404 even with a token that is valid for another device, while a known id
    // with a wrong or absent token gives 401.
    EXPECT_EQ(poll(Device{"nobody", d.token}, 0).status, 404);
    EXPECT_EQ(poll(Device{d.id, std::string(64, '0')}, 0).status, 401);
    EXPECT_EQ(exchange("GET /api/v1/players/" + d.id + "/notifications HTTP/1.1\r\n\r\n").status, 401);
    // One notification has reached this device, so its cursor stands at 1. Asking for what comes
    // after 2 is refused as ahead of the queue, while after 1 is a valid poll that finds nothing
    // new.
    const Response ahead = poll(d, 2);
    EXPECT_EQ(ahead.status, 400);
    EXPECT_NE(firstError(ahead).find("ahead"), std::string::npos);
    EXPECT_EQ(poll(d, 1).status, 200);
    // Written by hand because pollRequest takes an unsigned cursor and cannot express -1.
    const Response badCursor = exchange("GET /api/v1/players/" + d.id +
                                        "/notifications?after=-1 HTTP/1.1\r\n"
                                        "Authorization: Bearer " +
                                        d.token + "\r\n\r\n");
    EXPECT_EQ(badCursor.status, 400);
}

TEST_F(PushTest, BadKeysAndBodiesAreRefusedClearly) {
    const Device d = registerDevice();
    const std::string appId = options.appId;
    // Splices the members in as raw text. A JSON library would refuse to write the broken UTF-8
    // that some rows need, so these bodies are not built with one.
    auto notification = [&](const std::string& bodyJson) {
        return "{\"app_id\":\"" + appId + "\",\"player_ids\":[\"" + d.id + "\"]," + bodyJson + "}";
    };
    // `says` is a fragment that the first error message must contain, so a row cannot pass by
    // being refused for some other reason with the same status.
    struct Case {
        const char* what;
        std::string body;
        std::string auth;
        int status;
        const char* says;
    };
    const std::string key = std::string("Key ") + kRestKey;
    // The bad UTF-8 rows differ in kind: e9 starts a sequence that never continues, c0 af spells
    // "/" in two bytes instead of one, ed a0 80 encodes the surrogate U+D800, and e2 9c lacks its
    // third byte. The long texts, 4097 and 257, are one past their limits. The wrong app row also
    // names an unknown player and must still get 403 about the app.
    const Case cases[] = {
        {"no key", notification(R"("body":"x")"), "", 401, "REST key"},
        {"wrong key", notification(R"("body":"x")"), "Key rest-key-2", 401, "REST key"},
        {"wrong scheme", notification(R"("body":"x")"), std::string("Bearer ") + kRestKey, 401, "REST key"},
        {"wrong app", R"({"app_id":"x","player_ids":["a"],"body":"x"})", key, 403, "app_id"},
        {"invalid UTF-8", notification("\"body\":\"caf\xe9\""), key, 400, "UTF-8"},
        {"overlong UTF-8", notification("\"body\":\"\xc0\xaf\""), key, 400, "UTF-8"},
        {"encoded surrogate", notification("\"body\":\"\xed\xa0\x80\""), key, 400, "UTF-8"},
        {"cut sequence", notification("\"title\":\"\xe2\x9c\",\"body\":\"x\""), key, 400, "UTF-8"},
        {"not JSON", "body=x", key, 400, "JSON object"},
        {"no body", notification(R"("title":"x")"), key, 400, "\"body\""},
        {"empty body", notification(R"("body":"")"), key, 400, "\"body\""},
        {"long body", notification("\"body\":\"" + std::string(4097, 'x') + "\""), key, 400,
         "over 4096 bytes"},
        {"long title", notification("\"body\":\"x\",\"title\":\"" + std::string(257, 'x') + "\""), key, 400,
         "over 256"},
        {"four buttons",
         notification(
             R"("body":"x","buttons":[{"id":"a","text":"a"},{"id":"b","text":"b"},{"id":"c","text":"c"},{"id":"d","text":"d"}])"),
         key, 400, "at most 3"},
        {"button without text", notification(R"("body":"x","buttons":[{"id":"a"}])"), key, 400,
         "each button"},
        {"data not an object", notification(R"("body":"x","data":[1])"), key, 400, "\"data\""},
        {"player ids not texts", R"({"app_id":")" + appId + R"(","player_ids":[1],"body":"x"})", key, 400,
         "player_ids"},
        {"no player ids", R"({"app_id":")" + appId + R"(","player_ids":[],"body":"x"})", key, 400,
         "player_ids"},
    };
    for (const auto& c : cases) {
        const Response r = post("/api/v1/notifications", c.body, c.auth);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_NE(firstError(r).find(c.says), std::string::npos) << c.what << ": " << r.body;
    }
    // A text of 70000 bytes makes the request itself too large, so the answer is 413 and the
    // connection ends, unlike the 400 that the 4097-byte text gets.
    const Response huge =
        post("/api/v1/notifications", notification("\"body\":\"" + std::string(70000, 'x') + "\""), key);
    EXPECT_EQ(huge.status, 413);
    EXPECT_TRUE(huge.closes());
    // Checked after all the refusals above, so a row that queued something before failing would
    // show up here.
    EXPECT_TRUE(bodies(poll(d, 0)).empty()) << "nothing was queued";
    // The default of -1 makes a missing cursor fail as well as a moved one.
    EXPECT_EQ(poll(d, 0).json.value("cursor", -1), 0);
}

TEST_F(PushTest, MalformedHttpIsAnsweredAndTheConnectionClosed) {
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The control row splits its literal after \x01 because a hex escape takes in all the hex
    // digits that follow, and the "b" would otherwise become part of it. In the doubled length row
    // both values agree, and the repetition alone is enough for a refusal.
    const Case cases[] = {
        {"garbage", "GARBAGE\r\n\r\n", 400},
        {"no path", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"old version", "GET / HTTP/2.0\r\n\r\n", 505},
        {"chunked",
         "POST /api/v1/players HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 501},
        {"bad length", "POST /api/v1/players HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"doubled length", "POST /api/v1/players HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
         400},
        {"broken header", "GET / HTTP/1.1\r\nno colon here\r\n\r\n", 400},
        {"huge head", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"control in header",
         "GET / HTTP/1.1\r\nX: a\x01"
         "b\r\n\r\n",
         400},
    };
    // Each case needs a connection of its own because the server ends it afterwards. The answer is
    // read before the close is checked, so a server that drops the connection without replying
    // fails at the read.
    for (const auto& c : cases) {
        RawConnection conn(server->port());
        ASSERT_TRUE(conn.write(c.request));
        const auto r = conn.read();
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        EXPECT_TRUE(r->closes()) << c.what;
        EXPECT_TRUE(conn.closedByPeer()) << c.what;
    }
    // These requests are well formed: an unknown path gives 404, and a known path with the wrong
    // method gives 405. An HTTP/1.0 request does not ask for the connection to be kept, so its
    // reply must announce the close.
    EXPECT_EQ(exchange("GET /nothing HTTP/1.1\r\n\r\n").status, 404);
    EXPECT_EQ(exchange("GET /api/v1/notifications HTTP/1.1\r\n\r\n").status, 405);
    EXPECT_TRUE(exchange("GET /nothing HTTP/1.0\r\n\r\n").closes());
    EXPECT_EQ(registerDevice().id.size(), 36u) << "the service still serves";
}

} // namespace
} // namespace pushtest

namespace pushtest {
namespace {

// Runs on real time with its own server and a short idle limit, because the fixture starts its
// server with the default one.
TEST(PushLimits, SilentAndHalfSentConnectionsAreClosedButHeldPollsStay) {
    push::Options options;
    options.restKey = "k";
    options.idleTimeout = std::chrono::milliseconds(200);
    push::PushServer server(options);
    ASSERT_TRUE(server.start());
    RawConnection silent(server.port());
    RawConnection halfSent(server.port());
    // Announces 100 body bytes and sends 5, so the server is left waiting for the rest of the
    // request.
    ASSERT_TRUE(halfSent.write("POST /api/v1/players HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"app"));

    RawConnection reg(server.port());
    const std::string body = "{\"app_id\":\"" + options.appId + "\"}";
    ASSERT_TRUE(reg.write("POST /api/v1/players HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\n\r\n" + body));
    const auto r = reg.read();
    ASSERT_TRUE(r);
    // Missing members become empty strings here, so a failed registration shows up as a refused
    // poll further down.
    const Device d{r->json.value("id", ""), r->json.value("push_token", "")};
    RawConnection held(server.port());
    // The wait of 2 seconds is ten times the idle limit of 200 ms. Nothing is sent to this device,
    // so the poll has to last until its own wait runs out.
    ASSERT_TRUE(held.write(pollRequest(d, 0, 2)));

    EXPECT_TRUE(silent.closedByPeer(std::chrono::seconds(2)));
    EXPECT_TRUE(halfSent.closedByPeer(std::chrono::seconds(2)));
    // Allows 4 seconds, twice the poll's wait, so a slow machine does not fail the test.
    const auto ended = held.read(std::chrono::seconds(4));
    ASSERT_TRUE(ended) << "a held poll outlives the idle time-out";
    EXPECT_EQ(ended->status, 200);
}

} // namespace
} // namespace pushtest
