// Achievement texts without the engine: the value string of the fourteen
// counters that the heartbeat carries, and the profile tab's texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace achievements {

// The counters of the value string, by key 1 to 14.
struct Counters {
    int32_t arcadePlayCount = 0;     // 1
    int32_t singleBallPlayCount = 0; // 2
    int32_t multiWinCount = 0;       // 3
    int32_t challengeWinCount = 0;   // 4
    int32_t offlineWinCount = 0;     // 5
    float onlineTimeSec = 0;         // 6
    float onlineTimeHour = 0;        // 7
    int32_t loginDayCount = 0;       // 8
    int32_t loginDayLastDay = 0;     // 9
    int32_t totalScore = 0;          // 10
    int32_t multiPlayCount = 0;      // 11
    int32_t challengePlayCount = 0;  // 12
    int32_t lastOnlineDate = 0;      // 13
    int32_t accOnlineDay = 0;        // 14
};

// "1_v@2_v@...14_v@": integers in decimal, floats in the shortest decimal
// form that reads back to the same value.
std::string formatValues(const Counters& c);
// The same text appended to a buffer the caller keeps.
void appendValues(std::string& out, const Counters& c);

// Reads a value string into the counters: items are split at "@", each item
// at "_" into key and value. Items without "_", unknown keys and values that
// are not numbers are skipped. Then the play counts are raised to at least
// the win counts. A text without "@" changes nothing (returns false).
bool applyValues(std::string_view text, Counters& c);

// The profile tab: the fixed title text, and the detail text aligned with it.
std::string profileTitle();
struct Profile {
    std::string gid;
    std::string shortName; // the user name already shortened
    int32_t arcadeHigh = 0, singleBallHigh = 0;
    int32_t trainingLevel = 1;
    int32_t multiWins = 0, multiPlays = 0;
    int64_t challengeWins = 0; // won as the challenged side plus won as challenger
    int32_t challengePlays = 0;
    int32_t earned = 0, catalogSize = 0;
    int32_t lastOnlineDay = 0; // server day number
    int32_t onlineDays = 0;
    float onlineHours = 0;
};
std::string profileDetail(const Profile& p);

// A server day number as a date: 1 January 2016 plus (day + 1) days, written
// "D-Mon-YYYY" ("3-Jan-2016" for day 1).
std::string serverDayDate(int32_t day);
// One decimal, "." as the point, halves away from zero: 2.25 -> "2.3", 0 -> "0.0".
std::string oneDecimal(float v);

} // namespace achievements
