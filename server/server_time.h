// Server time rules. The server counts whole seconds from 1 January 2016
// 00:00 in its own zone; the app keeps its offsets in whole local seconds
// since 1 January 0001.
#pragma once

#include <cstdint>
#include <string>

namespace server {

// Seconds from 1 January 0001 to 1 January 1970.
constexpr int64_t kUnixEpochSinceYear1 = 62135596800;

// Local wall time as whole seconds since 1 January 0001.
int64_t secondsSinceYear1(int64_t unixSeconds, int64_t utcOffsetSeconds);

// 1 January 2016 plus `seconds`: "5 Jan 2021".
std::string formatDayMonthYear(int64_t secondsSince2016);
// 1 January 2016 plus `seconds`: "7:05 5-Jan-2021".
std::string formatTimeAndDate(int64_t secondsSince2016);
// 1 January 2016 plus `days`: "5-Jan-2021".
std::string formatDate(int64_t daysSince2016);

// "Online" or how long ago as "Last online: N days|hours|mins" for an
// elapsed time in seconds (negative counts as online).
std::string lastOnlineText(int32_t elapsed);

} // namespace server
