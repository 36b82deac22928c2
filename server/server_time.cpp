#include "server/server_time.h"

namespace server {

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int64_t kDay = 86400;
constexpr int64_t k2016InUnixDays = 16801; // 1 January 2016

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Civil {
    int64_t year;
    int month; // 1..12
    int day;   // 1..31
};

// Proleptic Gregorian date of a day count since 1 January 1970.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

std::string year4(int64_t y) {
    std::string s = std::to_string(y < 0 ? -y : y);
    while (s.size() < 4)
        s.insert(s.begin(), '0');
    return y < 0 ? "-" + s : s;
}

std::string dashed(const Civil& c) {
    return std::to_string(c.day) + "-" + kMonths[c.month - 1] + "-" + year4(c.year);
}

} // namespace

int64_t secondsSinceYear1(int64_t unixSeconds, int64_t utcOffsetSeconds) {
    return unixSeconds + utcOffsetSeconds + kUnixEpochSinceYear1;
}

std::string formatDayMonthYear(int64_t s) {
    Civil c = civilFromDays(k2016InUnixDays + floorDiv(s, kDay));
    return std::to_string(c.day) + " " + kMonths[c.month - 1] + " " + year4(c.year);
}

std::string formatTimeAndDate(int64_t s) {
    int64_t days = floorDiv(s, kDay);
    int64_t inDay = s - days * kDay;
    Civil c = civilFromDays(k2016InUnixDays + days);
    int64_t minute = (inDay / 60) % 60;
    return std::to_string(inDay / 3600) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) + " " +
           dashed(c);
}

std::string formatDate(int64_t days) { return dashed(civilFromDays(k2016InUnixDays + days)); }

std::string lastOnlineText(int32_t e) {
    if (e > 86399) return "Last online: " + std::to_string(e / 86400) + " days";
    if (e >= 3600) return "Last online: " + std::to_string(e / 3600) + " hours";
    if (e % 3600 < 60) return "Online";
    return "Last online: " + std::to_string(e / 60) + " mins";
}

} // namespace server
