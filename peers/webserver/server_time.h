// Server time: whole seconds since 2016-01-01 00:00 in the server's zone,
// which for this server is UTC.
#pragma once

#include <cstdint>

namespace webserver {

inline constexpr std::int64_t kServerEpochUnix = 1451606400; // 2016-01-01T00:00:00Z
inline constexpr std::int64_t kSecondsPerDay = 86400;

inline std::int64_t serverSeconds(std::int64_t unixSeconds) { return unixSeconds - kServerEpochUnix; }

// Whole days since 2016-01-01 (that day is 0); rounds down before the epoch.
inline std::int64_t serverDay(std::int64_t serverSecs) {
    std::int64_t d = serverSecs / kSecondsPerDay;
    return (serverSecs % kSecondsPerDay < 0) ? d - 1 : d;
}

// The day number the heartbeat reports. The app shows a day number n as
// 1 January 2016 plus n + 1 days, so the number counts from 2 January 2016
// (that day is 0): the date the app shows is the server's date.
inline std::int64_t reportedDayNumber(std::int64_t serverSecs) { return serverDay(serverSecs) - 1; }

// Seconds since the server's midnight, 0 to 86399.
inline std::int64_t serverSecondOfDay(std::int64_t serverSecs) {
    return serverSecs - serverDay(serverSecs) * kSecondsPerDay;
}

} // namespace webserver
