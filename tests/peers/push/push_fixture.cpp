/*
 * Speaks HTTP/1.1 to the push server over a plain socket, so that tests can hold, reuse and cut
 * connections at will. Requests are put together as text and written whole; read() collects bytes
 * in a buffer until one answer is complete and leaves the rest for the next call. The request
 * helpers of PushTest go through exchange(), which opens a new connection each time, while tests
 * about the connection itself use RawConnection directly.
 */
#include "tests/peers/push/push_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/peers/common/loopback.h"

namespace pushtest {

// A negative descriptor is not reported here. It shows later, when write() returns false and
// read() returns nothing.
RawConnection::RawConnection(int port, int receiveBuffer) {
    fd_ = peertest::connectLoopback(port, "127.0.0.1", receiveBuffer);
}

RawConnection::~RawConnection() { close(); }

void RawConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the socket as closed, so the destructor does not close it again after an explicit
    // close(); by then the number could belong to another file.
    fd_ = -1;
}

bool RawConnection::write(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error, where SIGPIPE would end the test program.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

namespace {

// Reads once, waiting at most until `deadline`; false on time-out or close.
bool readMore(int fd, std::string& buffer, std::chrono::steady_clock::time_point deadline,
              bool* closed = nullptr) {
    // The deadline is a fixed point in time, so repeated calls share one time budget. Less than a
    // millisecond left rounds down to 0 and counts as a time-out.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[64 * 1024];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // 0 is an orderly close and a negative value an error; both count as closed. A time-out
    // returns earlier and leaves `closed` as it was.
    if (n <= 0) {
        if (closed) *closed = true;
        return false;
    }
    buffer.append(buf, static_cast<std::size_t>(n));
    return true;
}

} // namespace

std::optional<Response> RawConnection::read(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // The buffer is searched before the socket is read, so an answer that came along with the
        // previous one is returned without waiting.
        const std::size_t headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            Response r;
            r.head = buffer_.substr(0, headEnd);
            // In "HTTP/1.1 200 OK" the status starts at position 9, after the eight characters of
            // the version and a space.
            r.status = std::stoi(r.head.substr(9, 3));
            // The name is matched in exactly this spelling, and its 16 characters are skipped to
            // reach the number. Without the header the body counts as empty.
            const std::size_t cl = r.head.find("Content-Length: ");
            const std::size_t length = cl == std::string::npos ? 0 : std::stoul(r.head.substr(cl + 16));
            if (buffer_.size() >= headEnd + 4 + length) {
                r.body = buffer_.substr(headEnd + 4, length);
                // Removes just this answer: the head, the four bytes of the blank line and the
                // body. Anything behind it belongs to the next one.
                buffer_.erase(0, headEnd + 4 + length);
                // With exceptions off, a body that is not JSON gives a discarded value, which
                // is_object() reports as false.
                r.json = nlohmann::json::parse(r.body, nullptr, false);
                return r;
            }
        }
        if (!readMore(fd_, buffer_, deadline)) return std::nullopt;
    }
}

std::string RawConnection::readSome(std::size_t n, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Stops early on a time-out or close, so the result may be shorter than `n`. Bytes beyond `n`
    // stay in the buffer.
    while (buffer_.size() < n && readMore(fd_, buffer_, deadline)) {
    }
    std::string out = buffer_.substr(0, std::min(n, buffer_.size()));
    buffer_.erase(0, out.size());
    return out;
}

bool RawConnection::closedByPeer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool closed = false;
    // Waiting data has to be read before the close becomes visible. It is thrown away, so no
    // answer can be read afterwards.
    std::string ignored;
    while (!closed && readMore(fd_, ignored, deadline, &closed)) {
    }
    return closed;
}

// No Connection header is sent, so by the HTTP/1.1 default the connection stays open for the next
// poll.
std::string pollRequest(const Device& d, std::uint64_t after, int waitSeconds) {
    return "GET /api/v1/players/" + d.id + "/notifications?after=" + std::to_string(after) +
           "&wait=" + std::to_string(waitSeconds) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           d.token + "\r\n\r\n";
}

Response PushTest::exchange(const std::string& request) const {
    RawConnection c(server->port());
    EXPECT_TRUE(c.write(request));
    auto r = c.read();
    EXPECT_TRUE(r) << "no answer to " << request.substr(0, 80);
    // Without an answer the caller gets an empty Response, so its own checks fail instead of an
    // empty optional being read.
    return r.value_or(Response{});
}

Response PushTest::post(const std::string& path, const std::string& body, const std::string& auth) const {
    std::string req = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!auth.empty()) req += "Authorization: " + auth + "\r\n";
    req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return exchange(req);
}

Device PushTest::registerDevice() {
    const Response r = post("/api/v1/players", nlohmann::json{{"app_id", options.appId}}.dump());
    EXPECT_EQ(r.status, 200) << r.body;
    return {r.json.value("id", ""), r.json.value("push_token", "")};
}

Response PushTest::send(const std::vector<std::string>& ids, const std::string& body,
                        nlohmann::json extra) const {
    // `extra` is a copy, so the caller's object stays unchanged. These three members are set last
    // and replace any of the same name in it.
    extra["app_id"] = options.appId;
    extra["player_ids"] = ids;
    extra["body"] = body;
    return post("/api/v1/notifications", extra.dump(), std::string("Key ") + kRestKey);
}

Response PushTest::poll(const Device& d, std::uint64_t after, int waitSeconds) const {
    return exchange(pollRequest(d, after, waitSeconds));
}

std::vector<std::string> PushTest::bodies(const Response& r) const {
    std::vector<std::string> out;
    // An answer that is not an object or has no list counts as having no bodies, so an empty
    // result alone does not show that the poll succeeded.
    if (r.json.is_object() && r.json.contains("notifications"))
        for (const auto& n : r.json["notifications"])
            out.push_back(n.value("body", ""));
    return out;
}

} // namespace pushtest
