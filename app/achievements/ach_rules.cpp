/*
 * Converts the achievement counters to and from one line of text and builds the two columns of the
 * profile tab. Writing and reading use the same key table, so a key cannot mean different counters
 * in the two directions; the reader then raises play counts that fall below win counts. The
 * profile column takes its date and hours through serverDayDate and oneDecimal. Nothing is kept
 * between calls.
 */
#include "app/achievements/ach_rules.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/text/invariant_number.h"

namespace achievements {

namespace {
using platform::text::formatFloat7;
using platform::text::formatInt;

// N separators give N + 1 parts, empty ones included: "1_5@" split at "@" gives "1_5" and "". The
// views point into text, so its storage must outlive the result.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian), in
// 64 bits so that any 32-bit day number has a date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from 1 March, which puts the leap day last. January and February belong to
    // the year before: 2016-01-01 becomes year 2015 with day of year 306, and the result is 16801.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to round down; yoe then
    // stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460 of an era, a 29 February, gives
    // (1460 - 1) / 365 = 3; without the correction it would fall into year 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}
} // namespace

namespace {
// The shortest text that reads back to the same float ("7.5", "3600",
// "0.33333334", "1e+07"): seven digits are not enough for every value the
// online-time sum takes. A value that cannot be read back at all is sent as 0.
std::string floatText(float f) {
    // The test f == 0 also catches negative zero, which to_chars would write as "-0".
    if (f == 0 || !std::isfinite(f)) return "0";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : formatFloat7(f);
}
} // namespace

namespace {
// The items of the value string in key order; each counter is an integer or,
// for keys 6 and 7, a float.
struct Item {
    int key;
    // Exactly one of the two pointers is set in a row; a test of integer decides which one is
    // used.
    int32_t Counters::*integer;
    float Counters::*real;
};
constexpr Item kItems[] = {
    {1, &Counters::arcadePlayCount, nullptr}, {2, &Counters::singleBallPlayCount, nullptr},
    {3, &Counters::multiWinCount, nullptr},   {4, &Counters::challengeWinCount, nullptr},
    {5, &Counters::offlineWinCount, nullptr}, {6, nullptr, &Counters::onlineTimeSec},
    {7, nullptr, &Counters::onlineTimeHour},  {8, &Counters::loginDayCount, nullptr},
    {9, &Counters::loginDayLastDay, nullptr}, {10, &Counters::totalScore, nullptr},
    {11, &Counters::multiPlayCount, nullptr}, {12, &Counters::challengePlayCount, nullptr},
    {13, &Counters::lastOnlineDate, nullptr}, {14, &Counters::accOnlineDay, nullptr},
};

const Item* itemOf(int32_t key) {
    for (const auto& item : kItems)
        if (item.key == key) return &item;
    return nullptr;
}
} // namespace

void appendValues(std::string& out, const Counters& c) {
    for (const auto& item : kItems) {
        out += formatInt(item.key); // short texts: no allocation of their own
        out += '_';
        out += item.integer ? formatInt(c.*item.integer) : floatText(c.*item.real);
        out += '@';
    }
}

std::string formatValues(const Counters& c) {
    std::string s;
    appendValues(s, c);
    return s;
}

bool applyValues(std::string_view text, Counters& c) {
    if (text.find('@') == std::string_view::npos) return false;
    using platform::text::parseFloatInvariant;
    using platform::text::parseIntStrict;
    for (std::string_view itemText : split(text, '@')) {
        // The "@" after the last item leaves an empty part, which is dropped here.
        if (itemText.find('_') == std::string_view::npos) continue;
        auto parts = split(itemText, '_');
        if (parts.size() < 2) continue;
        auto key = parseIntStrict(parts[0]);
        const Item* item = key ? itemOf(*key) : nullptr;
        if (!item) continue;
        if (item->integer) {
            if (auto v = parseIntStrict(parts[1])) c.*item->integer = *v;
        } else if (auto f = parseFloatInvariant(parts[1])) {
            c.*item->real = *f;
        }
    }
    // Done after the loop because key 11 follows key 3 in the text and would overwrite an earlier
    // correction. "3_4@11_2@" ends with 4 wins and 4 plays.
    if (c.multiPlayCount < c.multiWinCount) c.multiPlayCount = c.multiWinCount;
    if (c.challengePlayCount < c.challengeWinCount) c.challengePlayCount = c.challengeWinCount;
    return true;
}

std::string profileTitle() {
    return "Player Profile\n ID:\n Name:\nHighest Score\n Arcade:\n Single Ball:\n Training Level:\n"
           " MultiPlay Wins:\n Offline Wins:\n Achievements:\n Last Online Date:\n Daily Login:\n Login "
           "Hours:\n";
}

std::string profileDetail(const Profile& p) {
    // The empty lines stand beside the headings "Player Profile" and "Highest Score", so both
    // columns have thirteen lines. A line added to one text needs a partner in the other.
    std::string s = "\n" + p.gid + "\n" + p.shortName + "\n\n";
    auto line = [&s](const std::string& v) {
        s += v;
        s += '\n';
    };
    line(formatInt(p.arcadeHigh));
    line(formatInt(p.singleBallHigh));
    line(formatInt(p.trainingLevel));
    line(formatInt(p.multiWins) + " / " + formatInt(p.multiPlays));
    line(formatInt(p.challengeWins) + " / " + formatInt(p.challengePlays));
    line(formatInt(p.earned) + " / " + formatInt(p.catalogSize));
    line(serverDayDate(p.lastOnlineDay));
    line(formatInt(p.onlineDays));
    line(oneDecimal(p.onlineHours));
    return s;
}

std::string serverDayDate(int32_t day) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int64_t y = 0;
    unsigned m = 1, d = 1;
    civilFromDays(daysFromCivil(2016, 1, 1) + int64_t{day} + 1, y, m, d);
    return std::to_string(d) + "-" + kMonths[m - 1] + "-" + std::to_string(y);
}

std::string oneDecimal(float v) {
    // A float times 10 is exact in a double, so this rounds the exact value,
    // halves away from zero (2.25 gives 2.3).
    const double tenths = std::round(static_cast<double>(v) * 10);
    // Rounding -0.04 to tenths gives negative zero; it equals 0 here and so prints without a minus
    // sign.
    if (!std::isfinite(tenths) || tenths == 0) return "0.0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(tenths), std::chars_format::fixed, 0);
    if (r.ec != std::errc{}) return "0.0";
    std::string digits(buf, r.ptr);
    // Below one, the single digit needs a zero before the point: 0.3 gives "3", then "03", then
    // "0.3".
    if (digits.size() < 2) digits.insert(0, "0");
    return (tenths < 0 ? "-" : "") + digits.substr(0, digits.size() - 1) + "." + digits.back();
}

} // namespace achievements
