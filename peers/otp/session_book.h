// The verification sessions: opened by the app, "sent" from a mobile number
// (which binds the session to that number and reveals its password), then
// checked with the hashed password. A session lives 5 minutes, survives 5
// wrong checks (the sixth kills it) and is verified at most once. Verified
// numbers are remembered for the server-to-server check. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "peers/common/clock.h"

namespace otp {

struct SessionRules {
    std::chrono::milliseconds lifetime = std::chrono::minutes(5);
    int wrongChecksAllowed = 5;
    std::chrono::milliseconds verifiedWindow = std::chrono::minutes(5);
    std::size_t maxSessions = 10'000;
};

struct OpenedSession {
    std::string id;        // 32 hex digits
    std::string reference; // 6 digits, shown to the player
    std::string message;   // the prepared message the link carries
};

enum class CheckResult { Verified, Wrong, NotSent, Expired, Exhausted, AlreadyVerified, Unknown };

struct CheckOutcome {
    CheckResult result = CheckResult::Unknown;
    std::string number; // when Verified
};

enum class SendResult { Sent, BadNumber, OtherNumber, Expired, Closed, Unknown };

struct SendOutcome {
    SendResult result = SendResult::Unknown;
    std::string reference;
    std::string password; // when Sent
};

// What the session's page shows.
struct SessionView {
    std::string reference;
    std::string message;
    std::string number; // empty until sent
    bool live = false;  // neither expired, verified nor exhausted
};

// "+" and 4 to 15 digits, or just the digits; the number without the "+".
std::optional<std::string> normaliseNumber(std::string_view text);

std::string_view describe(CheckResult r);
std::string_view describe(SendResult r);

class SessionBook {
public:
    SessionBook(const peers::Clock& clock, std::string hashPrefix, SessionRules rules = {});

    // Null when the book is full of live sessions.
    std::optional<OpenedSession> open();
    std::optional<SessionView> view(const std::string& id) const;
    // Binds the session to `number` (again with the same number is fine) and
    // gives its password.
    SendOutcome send(const std::string& id, std::string_view number);
    // The same for the session opened last.
    SendOutcome sendLast(std::string_view number);
    // `hashed`: hex SHA-256 of prefix + session id + password (either case).
    CheckOutcome check(const std::string& id, std::string_view hashed);
    // How long ago `number` was verified, if within the verification window.
    std::optional<std::chrono::milliseconds> verifiedAgo(std::string_view number) const;

private:
    struct Session {
        std::string reference;
        std::string password;
        std::string message;
        std::string number;
        std::chrono::milliseconds openedAt{};
        int wrongChecks = 0;
        bool verified = false;
        bool exhausted = false;
    };

    bool expired(const Session& s) const;
    void prune();
    SendOutcome sendLocked(const std::string& id, std::string_view number);

    const peers::Clock& clock_;
    std::string prefix_;
    SessionRules rules_;
    mutable std::mutex mutex_;
    std::map<std::string, Session> sessions_;
    std::map<std::string, std::chrono::milliseconds, std::less<>> verifiedAt_;
    std::string lastId_;
};

} // namespace otp
