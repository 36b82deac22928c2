// The hoop link through the socket backend and a real Unix-domain socket to
// the hoop-sim server, run in-process on the test's manual clock: the server
// takes its turn before each app frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "link_fixture.h"
#include "peers/hoopsim/hoopsim_server.h"
#include "platform/ble/socket_central.h"
#include "platform/ble/socket_protocol.h"
#include "platform/ble/unix_socket.h"

namespace {

using namespace std::string_literals;
namespace wire = ble::wire;

// The process id keeps parallel test runs apart and the counter keeps calls within one run apart,
// so no test meets another's socket file.
std::string testSocketPath() {
    static int n = 0;
    return "/tmp/hoop-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".sock";
}

// Builds one complete frame, header included, so that tests can join good and bad frames into a
// single byte string.
std::string frameOf(wire::MsgType type, const std::string& payload) {
    std::string out;
    wire::appendFrame(out, type, payload);
    return out;
}

class SocketLinkTest : public ::testing::Test, public LinkHarness {
protected:
    ~SocketLinkTest() override {
        // The server goes first, so nothing is listening on the path any more when its file is
        // removed.
        server.reset();
        ::unlink(path.c_str());
    }
    void serve() {
        server =
            std::make_unique<hoopsim::Server>(hoop, [this](std::string_view l) { simLog.emplace_back(l); });
        std::string error;
        ASSERT_TRUE(server->listen(path, &error)) << error;
        // App and server share one thread, so the server gets its turn only here. What the app
        // sends in one frame is read at the start of the next, which is why tests run a few frames
        // before they look at the other side.
        beforeFrame = [this] {
            if (server) server->step();
        };
    }
    void startApp() {
        startWith(std::make_unique<ble::SocketCentral>(path, clock,
                                                       [this](std::string_view l) { engine.log().line(l); }));
    }
    // Status 1 is the app's own view and may come before the server has read the subscription. A
    // shot made straight on the hoop in that gap would have nobody to go to, hence the extra 0.1
    // s.
    void connectApp() {
        serve();
        startApp();
        ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 3.0));
        run(0.1); // the subscription reaches hoop-sim
    }
    bool simLogged(std::string_view part) const {
        for (auto& l : simLog)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    bool appLogged(std::string_view part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // A shot still travels from the hoop to the app's shot flag.
    void expectShotArrives() {
        // Flags left over from an earlier shot would satisfy the wait at once.
        clearShots();
        hoop.shot(2);
        EXPECT_TRUE(runUntil([&] { return link->g_b_Shot2_Hit; }, 0.5));
    }

    std::string path = testSocketPath();
    // Declared before the server, which works on this hoop, so the hoop is destroyed after it.
    ble::SimulatedHoop hoop{clock};
    std::vector<std::string> simLog;
    std::unique_ptr<hoopsim::Server> server;
};

TEST_F(SocketLinkTest, TheAppPlaysThroughHoopSim) {
    connectApp();
    EXPECT_TRUE(hoop.currentState().connected);
    expectShotArrives();

    link->scoreNum2 = 5;
    link->g_b_Req_AddScore2 = true;
    link->g_n_Req_ShowTime = 60;
    ASSERT_TRUE(
        runUntil([&] { return hoop.currentState().score2 == 5 && hoop.currentState().time == 60; }, 1.0));
    // The displays change when a write arrives, before its confirmation is back at the app. The
    // extra time lets the confirmations empty the queue and clear the errors.
    run(0.2);
    EXPECT_EQ(link->Get_RemainCount(), 0);
    EXPECT_EQ(link->g_nErrorCount, 0);
    EXPECT_EQ(command("expect-hoop score2 5"), 0); // the mirror of hoop-sim's displays
    EXPECT_EQ(command("expect-hoop connected true"), 0);

    // Control goes through the socket too.
    clearShots();
    // The command returns 0 once the request is on its way; its effect shows only after hoop-sim
    // has taken its turn.
    EXPECT_EQ(command("hoop rim1"), 0);
    EXPECT_TRUE(engine.ioInFlight()); // until hoop-sim has acknowledged it
    EXPECT_TRUE(runUntil([&] { return link->g_b_Shot1_Vib; }, 0.5));
    EXPECT_FALSE(engine.ioInFlight());
    // Both events travel in one value and #SH2! ranks above #SHO,2!, so the rim flag is the one to
    // wait for.
    EXPECT_EQ(command("hoop notify #SHO,2!#SH2!"), 0);
    EXPECT_TRUE(runUntil([&] { return link->g_b_Shot2_Vib; }, 0.5));
}

TEST_F(SocketLinkTest, SwitchedOffOverTheSocketTheHoopIsLost) {
    connectApp();
    EXPECT_EQ(command("hoop off"), 0);
    // Something has to be waiting: the loss is noticed through unconfirmed writes, not through the
    // switching off itself.
    link->g_n_Req_ShowTime = 88;
    // The shorter step gives about 250 frames in 5 s instead of 150, leaving ample room for the
    // more than 100 failed writes that the loss takes.
    ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == -1; }, 5.0, 0.02));
    EXPECT_GT(link->g_nErrorCount, 100);
    EXPECT_FALSE(hoop.poweredOn());
}

TEST_F(SocketLinkTest, HoopSimStartedLaterIsFoundByTheRunningApp) {
    startApp();
    run(2.0);
    // A missing server looks to the player like an empty room: the link keeps scanning and reports
    // no error status.
    EXPECT_EQ(link->g_n_BluetoothConnect, -2); // scanning, nothing in range
    EXPECT_EQ(link->_state, States::Scan);
    EXPECT_TRUE(appLogged("hoop-sim not reachable"));
    serve();
    // Reached within the retry interval, then the usual 2.6 s to the subscription.
    EXPECT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 3.5));
}

TEST_F(SocketLinkTest, ABadClientIsClosedWithALogLineAndTheAppPlaysOn) {
    connectApp();
    // Rows that begin with this valid hello get past the greeting, so their bad bytes test the
    // frames after it. Rows without it test the very first frame.
    const std::string hello = frameOf(wire::MsgType::Hello, wire::encodeText("x"));
    struct Case {
        const char* what;
        // Frames start with HS, a version byte, a type byte and a two-byte length, high byte
        // first: 00 30 promises 48 bytes where only abc follows. Texts with zero bytes need the s
        // suffix, since a plain literal would end at the first one, and the split before abc keeps
        // its letters from being read as hex digits.
        std::string bytes;
        bool closeAfter; // the client hangs up after sending
        const char* logged;
    } cases[] = {
        {"garbage", "\x16\x03\x01 hello?", false, "closed: bad frame: bad frame header"},
        {"newer version", "HS\x09\x01\x00\x00"s, false, "unsupported protocol version 9"},
        {"oversized", hello + "HS\x01\x07\xFF\xFF"s, false, "frame too large (65535 bytes)"},
        {"truncated",
         hello + "HS\x01\x07\x00\x30"
                 "abc"s,
         true, "inside a frame (truncated)"},
        {"no hello", frameOf(wire::MsgType::ScanStart, ""), false, "expected hello, got scan-start"},
        {"wrong direction", hello + frameOf(wire::MsgType::Welcome, wire::encodeText("me")), false,
         "unexpected welcome frame from an app"},
        {"malformed payload",
         hello + frameOf(wire::MsgType::Connect, "\x00\x09"
                                                 "ab"s),
         false, "malformed connect frame"},
    };
    for (const auto& c : cases) {
        simLog.clear();
        std::string error;
        ble::UniqueFd client = ble::connectUnix(path, &error);
        ASSERT_TRUE(client.valid()) << error;
        // Sent from a copy, because writeSome removes from the string what it has written.
        std::string bytes = c.bytes;
        ASSERT_EQ(ble::writeSome(client.get(), bytes, &error), ble::IoResult::Ok);
        // Bytes already written stay readable after the hang-up, so the server first reads the
        // partial frame and then meets the end of the stream inside it.
        if (c.closeAfter) client.reset();
        run(0.1);
        EXPECT_TRUE(simLogged(c.logged)) << c.what;
        EXPECT_EQ(server->sessionCount(), 1u) << c.what; // only the app is left
        // Besides staying connected, the app must still receive events after each bad client.
        expectShotArrives();
    }
    EXPECT_EQ(link->g_n_BluetoothConnect, 1);
}

// The app's side: a "hoop-sim" that answers with bad frames.
TEST_F(SocketLinkTest, BadFramesFromHoopSimCloseTheLinkAndTheAppRetries) {
    const std::string welcome = frameOf(wire::MsgType::Welcome, wire::encodeText("fake"));
    struct Case {
        const char* what;
        std::string reply;
        bool closeAfter;
        const char* logged;
    } cases[] = {
        {"garbage", "HTTP/1.1 400\r\n", false, "bad frame from hoop-sim: bad frame header"},
        {"oversized", welcome + "HS\x01\x45\x10\x00"s, false, "frame too large (4096 bytes)"},
        {"no welcome", frameOf(wire::MsgType::Advert, wire::encodeAdvert({"a", "Zizir", -1, ""})), false,
         "expected welcome, got advert"},
        {"request type", welcome + frameOf(wire::MsgType::Write, wire::encodeWrite({})), false,
         "malformed or unexpected write frame"},
        {"truncated",
         welcome + "HS\x01\x45\x00\x20"
                   "abc"s,
         true, "inside a frame (truncated)"},
    };
    for (const auto& c : cases) {
        // Each case gets its own app, clock and path, so neither a retry nor a log line from one
        // case can pass for another's. The fixture's own harness is not started here.
        LinkHarness app;
        const std::string fakePath = testSocketPath();
        std::string error;
        ble::UniqueFd listener = ble::listenUnix(fakePath, &error);
        ASSERT_TRUE(listener.valid()) << error;
        ble::UniqueFd peer;
        bool sent = false;
        app.beforeFrame = [&] {
            // Tried on each frame until the app has connected.
            if (!peer.valid()) peer = ble::acceptUnix(listener.get());
            // The bad reply is sent once. After a hang-up the app may connect again, but that
            // second connection gets no answer.
            if (peer.valid() && !sent) {
                std::string bytes = c.reply;
                ble::writeSome(peer.get(), bytes, &error);
                sent = true;
                if (c.closeAfter) peer.reset();
            }
        };
        app.startWith(std::make_unique<ble::SocketCentral>(
            fakePath, app.clock, [&app](std::string_view l) { app.engine.log().line(l); }));
        app.run(1.0);
        bool found = false;
        for (auto& l : app.log)
            found = found || l.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
        EXPECT_EQ(app.link->g_n_BluetoothConnect, -2) << c.what;
        EXPECT_EQ(app.link->_state, States::Scan) << c.what; // still looking for a hoop
        // The hook refers to locals of this loop pass, so it is removed before they go out of
        // scope.
        app.beforeFrame = nullptr;
        ::unlink(fakePath.c_str());
    }
}

// Long bursts of good frames (an app or hoop-sim that fell behind) are read
// frame by frame, not refused as one oversized lump.
TEST_F(SocketLinkTest, LongBurstsOfGoodFramesAreAccepted) {
    // The app-to-server direction needs no socket: the session gets the whole burst in a single
    // call, three times what may be buffered. It has to take frames off as it reads, as otherwise
    // the limit would close it.
    hoopsim::Session session(hoop, nullptr);
    std::string burst = frameOf(wire::MsgType::Hello, wire::encodeText("app"));
    while (burst.size() < 3 * wire::kMaxBuffered)
        burst += frameOf(wire::MsgType::ScanStop, "");
    EXPECT_TRUE(session.receive(burst.data(), burst.size())) << session.closeReason();

    LinkHarness app;
    const std::string fakePath = testSocketPath();
    std::string error;
    ble::UniqueFd listener = ble::listenUnix(fakePath, &error);
    ASSERT_TRUE(listener.valid()) << error;
    ble::UniqueFd peer;
    std::string reply = frameOf(wire::MsgType::Welcome, wire::encodeText("fake"));
    ble::HoopState state;
    // The other direction goes through a real socket, with twice the limit in repeated state
    // frames behind a valid welcome.
    while (reply.size() < 2 * wire::kMaxBuffered)
        reply += frameOf(wire::MsgType::State, wire::encodeState(state));
    app.beforeFrame = [&] {
        if (!peer.valid()) peer = ble::acceptUnix(listener.get());
        // A full socket takes only part of the reply. The rest stays in the string and is offered
        // again on the next frame, after the app has had a turn to read.
        if (peer.valid() && !reply.empty()) ble::writeSome(peer.get(), reply, &error);
    };
    app.startWith(std::make_unique<ble::SocketCentral>(
        fakePath, app.clock, [&app](std::string_view l) { app.engine.log().line(l); }));
    app.run(1.0);
    // An empty string means that the whole burst was handed over, which a link closed halfway
    // would have prevented.
    EXPECT_TRUE(reply.empty());
    for (auto& l : app.log)
        EXPECT_EQ(l.find("closed"), std::string::npos) << l;
    app.beforeFrame = nullptr;
    ::unlink(fakePath.c_str());
}

} // namespace
