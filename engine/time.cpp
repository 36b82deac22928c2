/*
 * Supplies the current date-time from the system clock, or from a fixed start plus the seconds
 * added so far.
 */
#include "engine/time.h"

namespace engine {

DateTime WallClock::now() const {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

ManualClock::ManualClock()
    : start_(std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now())) {}

DateTime ManualClock::now() const {
    // Adding 0.5 before the truncating cast rounds to the nearest nanosecond.
    return start_ + std::chrono::nanoseconds(static_cast<int64_t>(elapsed_ * 1e9 + 0.5));
}

double secondsBetween(DateTime from, DateTime to) { return std::chrono::duration<double>(to - from).count(); }

} // namespace engine
