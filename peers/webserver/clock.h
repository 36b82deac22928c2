// The server's clock. Everything that stores or reports a time asks the
// clock, so tests can move time by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace webserver {

class Clock {
public:
    virtual ~Clock() = default;
    // Whole seconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t unixSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t unixSeconds() const override {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

// A clock that only moves when told to; safe to move from a test thread while
// the server's threads read it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t unixSeconds = 0) : now_(unixSeconds) {}
    std::int64_t unixSeconds() const override { return now_.load(); }
    void set(std::int64_t unixSeconds) { now_.store(unixSeconds); }
    void advance(std::int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> now_;
};

} // namespace webserver
