// Settings of the web server beyond its public options: the clock, the cost
// of the password hash and the limits of the HTTP side.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "peers/webserver/clock.h"

namespace webserver {

struct Settings {
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    int passwordIterations = 100000;      // PBKDF2-HMAC-SHA256 rounds for new password hashes
    std::size_t maxBodyBytes = 64 * 1024; // a larger request body is refused
    int workerThreads = 4;                // requests handled at the same time
    // A request's head and body must arrive within this (and its reply be
    // taken); a kept-alive connection without a request is closed after
    // the idle time; one client address holds at most so many connections.
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds idleTimeout{5000};
    int maxConnectionsPerAddress = 16;
    // Serve requests without a session token for a player's own data (a
    // client that speaks only the original protocol).
    bool legacyClients = false;
    // The push delivery of player messages: the pause after a failed pass
    // starts at the first value and doubles up to the second; a send not
    // answered within the timeout counts as failed (and is repeated with its
    // idempotency key).
    std::chrono::milliseconds deliveryRetryFirst{500};
    std::chrono::milliseconds deliveryRetryLongest{10000};
    std::chrono::milliseconds pushSendTimeout{3000};
    // Where the server's notes go (the push delivery's problems); null: nowhere.
    std::function<void(const std::string&)> log;
};

} // namespace webserver
