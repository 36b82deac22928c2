// hoop-push: the stand-in for the push-notification service, embeddable in
// process. Devices register and hold one keep-alive HTTP connection with a
// long poll; servers send notifications with the REST key. One thread runs
// an epoll loop over every connection, so a thousand waiting devices cost a
// thousand sockets, not a thousand threads. Devices and their unacknowledged
// notifications stay from construction to destruction (stop() and start()
// again keep them).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "peers/common/clock.h"
#include "peers/push/device_book.h"
#include "peers/push/push_api.h"

namespace push {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0; // 0: an ephemeral port
    // The app's push application id (a GUID) and the servers' REST key.
    std::string appId = "5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13";
    std::string restKey;
    std::chrono::milliseconds maxWait = std::chrono::seconds(60); // longest long poll
    std::chrono::milliseconds idleTimeout =
        std::chrono::seconds(60); // a connection with no request in progress
    std::size_t maxConnections = 10'000;
    std::size_t maxRequestBytes = 64 * 1024;
    int sendBufferBytes = 0; // > 0: the kernel's send buffer per connection (SO_SNDBUF); 0: the system's
    BookLimits book;
    NotificationLimits limits;
};

class PushServer {
public:
    // `clock`: null for the steady clock; it ages the kept notifications.
    explicit PushServer(Options options, std::shared_ptr<const peers::Clock> clock = nullptr);
    ~PushServer(); // stops
    PushServer(const PushServer&) = delete;
    PushServer& operator=(const PushServer&) = delete;

    bool start(std::string* error = nullptr); // binds and serves; returns once listening
    void stop();                              // closes every connection and waits for the loop
    bool running() const;
    int port() const;
    std::string base() const; // "http://HOST:PORT/"

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace push
