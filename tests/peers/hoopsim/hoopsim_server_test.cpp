// hoop-sim's server and its table of apps, over real Unix-domain sockets on
// the test's manual clock: connections that never say hello must not keep
// an app from the hoop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/time.h"
#include "peers/hoopsim/hoopsim_server.h"
#include "platform/ble/simulated_hoop.h"
#include "platform/ble/socket_protocol.h"
#include "platform/ble/unix_socket.h"

namespace {

namespace wire = ble::wire;
using hoopsim::Server;

// Runs the server one step at a time on a clock that the tests move, with real sockets as its
// clients. connect() and advance() each step the server, while sendHello() only writes, so a hello
// takes effect at the next step. read() then tells what reached that client. Each socket path
// holds the process id and a counter, so that tests do not meet on the same path.
std::string testSocketPath() {
    static int n = 0;
    return "/tmp/hoopsim-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".sock";
}

class HoopSimTable : public ::testing::Test {
protected:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    HoopSimTable() {
        std::string error;
        EXPECT_TRUE(server.listen(path, &error)) << error;
    }

    // A connection that the server has taken into its table.
    platform::UniqueFd connect() {
        std::string error;
        platform::UniqueFd fd = ble::connectUnix(path, &error);
        EXPECT_TRUE(fd.valid()) << error;
        server.step();
        return fd;
    }
    static void sendHello(const platform::UniqueFd& fd) {
        std::string frame;
        wire::appendFrame(frame, wire::MsgType::Hello, wire::encodeText("test app"));
        std::string error;
        ASSERT_EQ(ble::writeSome(fd.get(), frame, &error), ble::IoResult::Ok) << error;
    }
    // What the server has sent to `fd`: Welcome seen, or the connection closed.
    struct Seen {
        bool welcomed = false;
        bool closed = false;
    };
    // Reading takes the bytes off the socket, so a Welcome shows up in one read only. With nothing
    // to read, both members stay false.
    static Seen read(const platform::UniqueFd& fd) {
        Seen seen;
        std::string in, error;
        const ble::IoResult r = ble::readSome(fd.get(), in, &error);
        seen.closed = r == ble::IoResult::Closed;
        wire::FrameReader reader;
        reader.feed(in.data(), in.size());
        while (auto f = reader.next())
            if (f->type == wire::MsgType::Welcome) seen.welcomed = true;
        return seen;
    }
    void advance(double seconds) {
        clock.advance(seconds);
        server.step();
    }
    bool logged(std::string_view part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::string path = testSocketPath();
    engine::ManualClock clock;
    ble::SimulatedHoop hoop{clock};
    std::vector<std::string> log;
    // Declared last, so it is built after the hoop and the log it uses and destroyed before them.
    Server server{hoop, [this](std::string_view l) { log.emplace_back(l); }};
};

TEST_F(HoopSimTable, AClientThatNeverSaysHelloIsClosedAfterTwoSeconds) {
    platform::UniqueFd silent = connect();
    platform::UniqueFd app = connect();
    sendHello(app);
    // 1.9 s is just inside the limit of 2 s; the next 0.2 s passes it.
    advance(Server::kHelloTimeout - 0.1);
    EXPECT_FALSE(read(silent).closed);
    EXPECT_TRUE(read(app).welcomed);
    EXPECT_EQ(server.sessionCount(), 2u);

    advance(0.2);
    EXPECT_TRUE(read(silent).closed);
    EXPECT_FALSE(read(app).closed) << "an app that said hello stays, however long it is quiet";
    EXPECT_EQ(server.sessionCount(), 1u);
    EXPECT_TRUE(logged("no hello within 2 s"));
}

TEST_F(HoopSimTable, ATableFullOfSilentClientsMakesWayForANewApp) {
    std::vector<platform::UniqueFd> silent;
    for (size_t i = 0; i < Server::kMaxClients; ++i) {
        silent.push_back(connect());
        // The steps of 0.01 s give each client a different age. Together they stay far below the
        // hello time-out, so no client is closed for being late.
        clock.advance(0.01); // the first is the one silent longest
    }
    ASSERT_EQ(server.sessionCount(), Server::kMaxClients);

    platform::UniqueFd app = connect(); // at once, not after the hello time-out
    sendHello(app);
    server.step();
    EXPECT_TRUE(read(app).welcomed);
    EXPECT_TRUE(read(silent.front()).closed) << "the one silent longest made way";
    for (size_t i = 1; i < silent.size(); ++i)
        EXPECT_FALSE(read(silent[i]).closed) << i;
    // One left and one came, so the table is still full.
    EXPECT_EQ(server.sessionCount(), Server::kMaxClients);
    EXPECT_TRUE(logged("never said hello, and another app is waiting"));
}

TEST_F(HoopSimTable, ATableFullOfAppsThatSaidHelloStillRefusesTheNext) {
    std::vector<platform::UniqueFd> apps;
    for (size_t i = 0; i < Server::kMaxClients; ++i) {
        apps.push_back(connect());
        sendHello(apps.back());
    }
    // Each earlier hello was handled by the step in the next connect(). The last one needs this
    // step, or its client would still count as silent and could make way for the late one.
    server.step();
    platform::UniqueFd late = connect();
    // The late client is closed before it sends anything, and the eight others keep their places.
    EXPECT_TRUE(read(late).closed);
    for (auto& a : apps)
        EXPECT_TRUE(read(a).welcomed);
    EXPECT_TRUE(logged("refused an app, 8 are connected"));
}

} // namespace
