// An in-process hoop-push on loopback with a manual clock for the day of
// keeping, and a raw HTTP/1.1 connection that a test can hold open, read in
// part or drop, as a device on a bad network would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "peers/push/push_server.h"

namespace pushtest {

struct Response {
    int status = 0;
    std::string head;
    std::string body;
    nlohmann::json json; // discarded when the body is not JSON
    bool closes() const { return head.find("Connection: close") != std::string::npos; }
};

class RawConnection {
public:
    // `receiveBuffer` > 0 shrinks the socket's receive buffer, so the server's
    // writes to it stall part way.
    explicit RawConnection(int port, int receiveBuffer = 0);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool write(const std::string& bytes);
    // One whole response, or null when none arrives within `timeout`.
    std::optional<Response> read(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Up to `n` bytes of what arrives within `timeout`.
    std::string readSome(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The peer closed the connection (within `timeout`).
    bool closedByPeer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void close();

private:
    int fd_ = -1;
    std::string buffer_;
};

struct Device {
    std::string id;
    std::string token;
};

std::string pollRequest(const Device& d, std::uint64_t after, int waitSeconds);

class PushTest : public ::testing::Test {
protected:
    static constexpr const char* kRestKey = "rest-key-1";

    void SetUp() override {
        options.restKey = kRestKey;
        options.sendBufferBytes = 64 * 1024; // long replies are written in several steps
        server = std::make_unique<push::PushServer>(options, clock);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }

    // One request on its own connection.
    Response exchange(const std::string& request) const;
    Response post(const std::string& path, const std::string& body, const std::string& auth = {}) const;
    Device registerDevice();
    // The notification with `body` (and the extra members in `extra`) to `ids`.
    Response send(const std::vector<std::string>& ids, const std::string& body,
                  nlohmann::json extra = nlohmann::json::object()) const;
    Response poll(const Device& d, std::uint64_t after, int waitSeconds = 0) const;
    std::vector<std::string> bodies(const Response& pollReply) const;

    std::shared_ptr<peers::ManualClock> clock = std::make_shared<peers::ManualClock>();
    push::Options options;
    std::unique_ptr<push::PushServer> server;
};

} // namespace pushtest
