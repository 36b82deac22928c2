// The push client against the real stand-in on loopback, and against a
// scripted server that cuts a reply part way.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "peers/push/push_server.h"
#include "platform/push/push_client.h"

using namespace platform::push;
using namespace std::chrono_literals;

namespace {

// Reads one request (head and Content-Length body) from `fd`.
std::string readRequest(int fd) {
    std::string in;
    char buf[4096];
    // TCP may deliver the head and the body in several pieces, so the collected text is looked at
    // again after each recv().
    while (true) {
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            size_t length = 0;
            const size_t cl = in.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". The header counts only if it stands before
            // the blank line, so the same words in a body are ignored. Without it the length stays
            // 0 and the head alone is a whole request.
            if (cl != std::string::npos && cl < end) length = std::stoul(in.substr(cl + 16));
            // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes with a length of 20 is
            // complete at 124.
            if (in.size() >= end + 4 + length) return in;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // The other side closed or failed, so the caller gets what has come so far, possibly
        // nothing.
        if (n <= 0) return in;
        in.append(buf, static_cast<size_t>(n));
    }
}

// One HTTP exchange on its own connection to 127.0.0.1:`port`.
std::string rawExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // A refused connection gives an empty reply.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // A reply is framed like a request, by a blank line and Content-Length, so the same reader
    // serves both.
    std::string reply = readRequest(fd);
    ::close(fd);
    return reply;
}

// A client with its callbacks wired to a list of received bodies. The handler holds `this`, so the
// object must stay where it was built. `bodies` has no lock and relies on handlers running inside
// poll(), on the test's own thread.
class ClientRun {
public:
    explicit ClientRun(ClientSettings s) : client(std::move(s)) {
        // send() names the same app id, so change both together.
        client.init("5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13",
                    Handlers{[this](const Notification& n) { bodies.push_back(n.body); }, {}, {}});
        client.endInit();
    }
    // Polls until `done` holds, at most 5 s.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            client.poll();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Empty if no id came within the default 5 s, which callers check before they use it.
    std::string waitForIds() {
        std::string id;
        client.idsAvailable([&](const std::string& p, const std::string&) { id = p; });
        pumpUntil([&] { return !id.empty(); });
        return id;
    }

    PushClient client;
    std::vector<std::string> bodies;
};

// Gives each test a running push server on loopback and a state file path that only this process
// uses.
class PushClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        push::Options o;
        // The same key that send() puts into its Authorization header.
        o.restKey = "k";
        server = std::make_unique<push::PushServer>(o);
        ASSERT_TRUE(server->start());
        // The pid keeps test programs that run side by side off each other's file. Removing a
        // leftover makes the first client start without an earlier identity.
        stateFile = std::filesystem::temp_directory_path() /
                    ("push_client_test_" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(stateFile);
    }
    void TearDown() override { std::filesystem::remove(stateFile); }

    // Sends `body` to `playerId` with the REST call; the number of recipients.
    int send(const std::string& playerId, const std::string& body) {
        const std::string json = nlohmann::json{
            {"app_id", "5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13"},
            {"player_ids", {playerId}},
            {"body", body}}.dump();
        const std::string reply = rawExchange(
            server->port(), "POST /api/v1/notifications HTTP/1.1\r\nHost: x\r\nAuthorization: Key k\r\n"
                            "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                std::to_string(json.size()) + "\r\n\r\n" + json);
        // With exceptions turned off a malformed body parses to a discarded value, which is no
        // object, so the result is -1 and cannot pass for a count of recipients.
        auto j = nlohmann::json::parse(reply.substr(reply.find("\r\n\r\n") + 4), nullptr, false);
        return j.is_object() && j.contains("recipients") ? j["recipients"].get<int>() : -1;
    }
    // Without `persistent` the state path is empty. Two clients share an identity only if both are
    // built with it set.
    ClientSettings settings(bool persistent = false) {
        ClientSettings s{server->base(), persistent ? stateFile : std::filesystem::path()};
        s.pollWaitSeconds = 2;
        // Short, so that the 500 ms in the test with the stopped server hold several attempts.
        s.retrySeconds = 0.05;
        return s;
    }

    std::unique_ptr<push::PushServer> server;
    std::filesystem::path stateFile;
};

TEST_F(PushClientTest, RegistersAndGetsEachNotificationOnceInOrder) {
    ClientRun run(settings());
    const std::string id = run.waitForIds();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(run.client.subscriptionState().subscribed);
    EXPECT_EQ(send(id, "first"), 1);
    EXPECT_EQ(send(id, "second \xc3\xa9"), 1);
    ASSERT_TRUE(run.pumpUntil([&] { return run.bodies.size() >= 2; }));
    std::this_thread::sleep_for(300ms); // a repeat would arrive by now
    // What arrived during the sleep is handed over only by a poll. Comparing the whole list
    // afterwards catches a repeat, a loss and a wrong order alike.
    run.client.poll();
    EXPECT_EQ(run.bodies, (std::vector<std::string>{"first", "second \xc3\xa9"}));
}

// The id is asked for once, while the server is down, and the same request must be answered after
// it is back. The client keeps its first address, so the server has to return on it.
TEST_F(PushClientTest, NoIdsWhileTheServiceIsDownThenTheyCome) {
    server->stop();
    ClientRun run(settings());
    std::string id;
    run.client.idsAvailable([&](const std::string& p, const std::string&) { id = p; });
    run.pumpUntil([] { return false; }, 500ms); // several refused registrations
    EXPECT_TRUE(id.empty());
    ASSERT_TRUE(server->start());
    EXPECT_TRUE(run.pumpUntil([&] { return !id.empty(); }));
}

// The inner block ends the first client before "while away" is sent. The second one finds its id
// through the shared state file.
TEST_F(PushClientTest, ARestartedClientKeepsItsIdAndGetsWhatCameWhileItWasAway) {
    std::string id;
    {
        ClientRun run(settings(true));
        id = run.waitForIds();
        ASSERT_FALSE(id.empty());
        send(id, "before");
        ASSERT_TRUE(run.pumpUntil([&] { return run.bodies.size() == 1; }));
        // A notification is acknowledged by the next poll's cursor. Without the pause "before"
        // could still be pending and reach the second client too.
        std::this_thread::sleep_for(100ms); // the acknowledging poll goes out
    }
    EXPECT_EQ(send(id, "while away"), 1);
    ClientRun again(settings(true));
    EXPECT_EQ(again.waitForIds(), id);
    ASSERT_TRUE(again.pumpUntil([&] { return !again.bodies.empty(); }));
    std::this_thread::sleep_for(300ms);
    again.client.poll();
    EXPECT_EQ(again.bodies, std::vector<std::string>{"while away"});
}

// Callbacks must not run inside the call that takes them: the list is empty after three calls, and
// one poll fills it in call order. The repeated unique outcome answers null. Triggers, by
// contrast, change at once.
TEST_F(PushClientTest, StartupCallsAnswerInALaterPoll) {
    ClientRun run(settings());
    std::vector<std::string> answers;
    auto note = [&](const std::optional<OutcomeEvent>& e) { answers.push_back(e ? e->name : "null"); };
    run.client.sendUniqueOutcome("u", note);
    run.client.sendUniqueOutcome("u", note);
    run.client.sendOutcomeWithValue("v", 3.2, note);
    EXPECT_TRUE(answers.empty());
    run.client.poll();
    EXPECT_EQ(answers, (std::vector<std::string>{"u", "null", "v"}));
    run.client.addTriggers({{"a", std::string("x")}, {"b", 2.0}});
    run.client.removeTriggersForKeys({"a", "b"});
    EXPECT_TRUE(run.client.triggers().empty());
}

// A server that registers the device, cuts its first poll reply in the
// middle of the body, then answers the same poll whole.
TEST(PushClientCut, AReplyCutMidwayIsPolledAgainAndHandedOverOnce) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // The port in `a` is still 0, so the system picks a free one, and getsockname() reads it back.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);

    std::mutex m;
    // Written by the server thread and read by the test, so access on both sides goes through `m`.
    std::vector<std::string> polls; // request lines of the polls
    std::atomic<bool> stop{false};
    std::thread server([&] {
        const std::string batch = R"({"notifications":[{"seq":1,"id":"n1","body":"hello"}],"cursor":1})";
        const std::string empty = R"({"notifications":[],"cursor":1})";
        // One request per connection. The bound ends the thread even if the client keeps asking.
        for (int i = 0; i < 8 && !stop; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            const std::string req = readRequest(fd);
            std::string reply;
            if (req.rfind("POST /api/v1/players", 0) == 0) {
                const std::string body = R"({"success":true,"id":"dev-1","push_token":"tok"})";
                reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            } else {
                size_t n;
                {
                    std::lock_guard lock(m);
                    polls.push_back(req.substr(0, req.find("\r\n")));
                    n = polls.size();
                }
                // The batch goes out twice, first cut and then whole. From the third poll on there
                // is nothing new.
                const std::string& body = n <= 2 ? batch : empty;
                reply =
                    "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
                // Content-Length still promises the whole body: of 65 bytes 32 are dropped and 33
                // sent before the connection closes, so the client can tell that the reply is
                // short.
                if (n == 1) reply.resize(reply.size() - body.size() / 2); // cut in the middle of the body
            }
            ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    });

    {
        ClientSettings s{"http://127.0.0.1:" + std::to_string(port) + "/"};
        s.pollWaitSeconds = 1;
        s.retrySeconds = 0.02;
        ClientRun run(s);
        // The third poll is the one that proves the acknowledgement, so waiting for "hello" alone
        // would end too early.
        ASSERT_TRUE(run.pumpUntil([&] {
            std::lock_guard lock(m);
            return polls.size() >= 3;
        }));
        run.client.poll();
        EXPECT_EQ(run.bodies, std::vector<std::string>{"hello"});
        // Declared after `run`, so it is released before the client is destroyed and the server
        // thread can still record a poll meanwhile.
        std::lock_guard lock(m);
        EXPECT_NE(polls[0].find("after=0"), std::string::npos);
        EXPECT_NE(polls[1].find("after=0"), std::string::npos); // the cut reply acknowledged nothing
        EXPECT_NE(polls[2].find("after=1"), std::string::npos);
        stop = true;
    }
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    // The shutdown above wakes a waiting accept(), whose error ends the thread. Without it join()
    // could wait forever.
    server.join();
}

} // namespace
