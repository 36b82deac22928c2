// The HTTP side against clients that misbehave: slow, idle, many from one
// address, pipelining, and heads the server does not take. Raw sockets on
// loopback; other loopback addresses (127.0.0.x) stand for other clients.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "peers/webserver/http_listener.h"
#include "tests/peers/common/loopback.h"
#include "tests/peers/webserver/web_client.h"

namespace webtest {
namespace {

using namespace std::chrono_literals;

// One TCP connection from a chosen loopback address, with a receive time-out.
class RawConnection {
public:
    RawConnection(const char* from, int port, std::chrono::milliseconds timeout = 8s) {
        fd_ = peertest::connectLoopback(port, from);
        timeval tv{static_cast<time_t>(timeout.count() / 1000),
                   static_cast<suseconds_t>((timeout.count() % 1000) * 1000)};
        if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool send(std::string_view bytes) {
        return fd_ >= 0 &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // One reply: status and body; status 0 when the connection closed or
    // timed out first.
    std::pair<int, std::string> reply() {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return {0, {}};
        const std::string head = buffer_.substr(0, end + 4);
        std::size_t length = 0;
        if (auto at = head.find("Content-Length: "); at != std::string::npos)
            length = std::stoul(head.substr(at + 16));
        while (buffer_.size() < end + 4 + length)
            if (!fill()) return {0, {}};
        const int status = std::stoi(head.substr(9, 3));
        std::string body = buffer_.substr(end + 4, length);
        buffer_.erase(0, end + 4 + length);
        return {status, body};
    }

    // True when the server closed the connection (end of stream) before the
    // receive time-out.
    bool closedByServer() {
        char c;
        for (;;) {
            const ssize_t n = ::recv(fd_, &c, 1, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }

private:
    bool fill() {
        char buf[4096];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
};

std::string postRequest(const std::string& path, const std::string& body,
                        const std::string& extraHeaders = {}) {
    return "POST /" + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpFrontTest : public WebServerTest {
protected:
    std::string loginBody(const std::string& name, const std::string& password) {
        return encodeForm({{"username", base64(name)},
                           {"password", base64(password)},
                           {"hash", appHash({base64(name), base64(password)})}});
    }
    const std::string loginPath = std::string(kProd) + "getrecord_T3.php";
};

// Clients that send a request's head one byte at a time, for as long as the
// test runs, each on its own connection from one address.
class Tricklers {
public:
    Tricklers(int count, const char* from, int port) {
        for (int i = 0; i < count; ++i)
            connections_.push_back(std::make_unique<RawConnection>(from, port, 1s));
        thread_ = std::thread([this] {
            const std::string head =
                "POST /app_db/vornet/getrecord_T3.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            for (std::size_t i = 0; !stop_; ++i) {
                for (auto& c : connections_)
                    (void)c->send(std::string(1, i < head.size() ? head[i] : 'a'));
                for (int t = 0; t < 5 && !stop_; ++t)
                    std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~Tricklers() {
        stop_ = true;
        thread_.join();
    }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(HttpFrontTest, TricklingConnectionsFromOneAddressDoNotKeepAnotherClientOut) {
    registerPlayer("alice");
    // More slow connections than the server ever had workers.
    Tricklers slow(80, "127.0.0.1", server->port());
    std::this_thread::sleep_for(300ms);
    RawConnection other("127.0.0.2", server->port());
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.send(postRequest(loginPath, loginBody("alice", "secret1"))));
    const auto [status, body] = other.reply();
    EXPECT_EQ(status, 200);
    EXPECT_NE(body.find("GETRECORD_OK"), std::string::npos) << body;
}

TEST_F(HttpFrontTest, ARequestMustArriveWithinItsDeadlineAndIdleConnectionsAreClosed) {
    settings.requestDeadline = 300ms;
    settings.idleTimeout = 300ms;
    startServer();
    // Still sending, but too slowly: closed at the deadline.
    RawConnection trickler("127.0.0.1", server->port(), 3s);
    ASSERT_TRUE(trickler.send("POST /app_db/vornet/getrecord_T3.php HTTP/1.1\r\n"));
    std::atomic<bool> stop{false};
    std::thread feed([&] {
        while (!stop && trickler.send("X"))
            std::this_thread::sleep_for(50ms);
    });
    EXPECT_TRUE(trickler.closedByServer());
    stop = true;
    feed.join();

    // Kept alive after a reply, then idle: closed.
    RawConnection idle("127.0.0.1", server->port(), 3s);
    ASSERT_TRUE(idle.send(postRequest(loginPath, loginBody("nobody", "secret1"))));
    EXPECT_EQ(idle.reply().first, 200);
    EXPECT_TRUE(idle.closedByServer());
}

TEST_F(HttpFrontTest, OneAddressHoldsALimitedNumberOfConnections) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 16; ++i) {
        held.push_back(std::make_unique<RawConnection>("127.0.0.3", server->port(), 3s));
        ASSERT_TRUE(held.back()->send("POST /app_db/vornet/getrecord_T3.php HTTP/1.1\r\n"));
    }
    std::this_thread::sleep_for(200ms);
    RawConnection extra("127.0.0.3", server->port(), 3s);
    EXPECT_EQ(extra.reply().first, 503);
    RawConnection other("127.0.0.4", server->port());
    ASSERT_TRUE(other.send(postRequest(loginPath, loginBody("nobody", "secret1"))));
    EXPECT_EQ(other.reply().first, 200);
    // A connection that ends frees its place.
    held.pop_back();
    std::this_thread::sleep_for(200ms);
    RawConnection again("127.0.0.3", server->port());
    ASSERT_TRUE(again.send(postRequest(loginPath, loginBody("nobody", "secret1"))));
    EXPECT_EQ(again.reply().first, 200);
}

TEST(HttpListener, SlowRequestsOfOneAddressLeaveAWorkerForOthers) {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    int slowStarted = 0;
    webserver::HttpListener listener(
        [&](const webserver::HttpExchange& ex) {
            if (ex.path == "/slow") {
                std::unique_lock lock(m);
                ++slowStarted;
                cv.notify_all();
                cv.wait(lock, [&] { return released; });
            }
            return webserver::HttpAnswer{200, ex.path};
        },
        webserver::ListenerConfig{.threads = 4});
    ASSERT_TRUE(listener.start("127.0.0.1", 0, nullptr));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 8; ++i) {
        slow.push_back(std::make_unique<RawConnection>("127.0.0.5", listener.port()));
        ASSERT_TRUE(slow.back()->send(postRequest("slow", "")));
    }
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return slowStarted == 3; }));
    }
    RawConnection other("127.0.0.6", listener.port());
    ASSERT_TRUE(other.send(postRequest("fast", "")));
    EXPECT_EQ(other.reply(), std::make_pair(200, std::string("/fast")));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(slowStarted, 3); // all workers but one, however many are waiting
        released = true;
    }
    cv.notify_all();
    for (auto& c : slow)
        EXPECT_EQ(c->reply(), std::make_pair(200, std::string("/slow")));
    listener.stop();
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrderAndRangeIsIgnored) {
    registerPlayer("alice");
    RawConnection c("127.0.0.1", server->port());
    // A slow logon first, then two quick answers, sent in one piece.
    ASSERT_TRUE(c.send(postRequest(loginPath, loginBody("alice", "secret1"), "Range: bytes=0-9\r\n") +
                       postRequest(std::string(kProd) + "nosuch.php", "") +
                       postRequest(loginPath, loginBody("alice", "wrong-pw"))));
    auto [s1, b1] = c.reply();
    EXPECT_EQ(s1, 200);
    EXPECT_NE(b1.find("GETRECORD_OK"), std::string::npos);
    EXPECT_NE(b1.find("</VNResult>"), std::string::npos); // the whole reply, not bytes 0-9
    EXPECT_EQ(c.reply().first, 404);
    auto [s3, b3] = c.reply();
    EXPECT_EQ(s3, 200);
    EXPECT_NE(b3.find("GETRECORD_EMPTY"), std::string::npos);
}

TEST_F(HttpFrontTest, ExpectContinueGetsItsInterimReply) {
    RawConnection c("127.0.0.1", server->port());
    const std::string body = loginBody("nobody", "secret1");
    std::string request = postRequest(loginPath, body, "Expect: 100-continue\r\n");
    request.resize(request.size() - body.size());
    ASSERT_TRUE(c.send(request));
    EXPECT_EQ(c.reply().first, 100);
    ASSERT_TRUE(c.send(body));
    auto [status, reply] = c.reply();
    EXPECT_EQ(status, 200);
    EXPECT_NE(reply.find("GETRECORD_EMPTY"), std::string::npos);
}

TEST_F(HttpFrontTest, HeadsTheServerDoesNotTakeAreRefusedAndTheConnectionClosed) {
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"not HTTP", "hello\r\n\r\n", 400},
        {"another version", "POST / HTTP/2.0\r\n\r\n", 505},
        {"a transfer coding", "POST /" + loginPath + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"a bad length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"a body over the limit", "POST / HTTP/1.1\r\nContent-Length: 70000\r\n\r\n", 413},
        {"a head over the limit", "POST / HTTP/1.1\r\nX: " + std::string(20000, 'a'), 400},
        {"a folded header", "POST / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        RawConnection conn("127.0.0.1", server->port());
        ASSERT_TRUE(conn.send(c.request)) << c.what;
        EXPECT_EQ(conn.reply().first, c.status) << c.what;
        EXPECT_TRUE(conn.closedByServer()) << c.what;
    }
}

} // namespace
} // namespace webtest
