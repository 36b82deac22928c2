// A monotonic clock a stand-in server reads its ages and time-outs from, so
// that tests can move time by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace peers {

class Clock {
public:
    virtual ~Clock() = default;
    // A monotonic time; only differences mean anything.
    virtual std::chrono::milliseconds now() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::chrono::milliseconds now() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
};

// Moves only when told to; safe to move from a test thread while the
// server's threads read it.
class ManualClock final : public Clock {
public:
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(ms_.load()); }
    void advance(std::chrono::milliseconds by) { ms_.fetch_add(by.count()); }

private:
    std::atomic<std::int64_t> ms_{1'000'000};
};

} // namespace peers
