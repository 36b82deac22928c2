#include "server/server_time.h"

#include <chrono>

namespace server {

namespace {

using namespace std::chrono;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr sys_days kServerEpoch = 2016y / January / 1;

// The Gregorian calendar repeats every 400 years, which are exactly 146097
// days.
using GregorianCycles = duration<int64_t, std::ratio_multiply<std::ratio<400>, years::period>>;
static_assert(duration_cast<days>(GregorianCycles{1}).count() == 146097);

struct Civil {
    int64_t year;
    unsigned month; // 1..12
    unsigned day;   // 1..31
};

// The proleptic Gregorian date `d` days after the server's epoch. chrono's
// year stops at 32767, but a day count from the server can reach millions
// of years: whole cycles are taken off before the calendar reads the date and
// put back on its year.
Civil civil(days d) {
    const sys_days date = kServerEpoch + d;
    const auto cycles = floor<GregorianCycles>(date.time_since_epoch());
    const year_month_day ymd{date - cycles};
    return {static_cast<int>(ymd.year()) + cycles.count() * 400, static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day())};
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
    const Civil c = civil(floor<days>(seconds{s}));
    return std::to_string(c.day) + " " + kMonths[c.month - 1] + " " + year4(c.year);
}

std::string formatTimeAndDate(int64_t s) {
    const days d = floor<days>(seconds{s});
    const hh_mm_ss inDay{seconds{s} - d};
    const auto minute = inDay.minutes().count();
    return std::to_string(inDay.hours().count()) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) +
           " " + dashed(civil(d));
}

std::string formatDate(int64_t d) { return dashed(civil(days{d})); }

std::string lastOnlineText(int32_t e) {
    if (e > 86399) return "Last online: " + std::to_string(e / 86400) + " days";
    if (e >= 3600) return "Last online: " + std::to_string(e / 3600) + " hours";
    if (e % 3600 < 60) return "Online";
    return "Last online: " + std::to_string(e / 60) + " mins";
}

} // namespace server
