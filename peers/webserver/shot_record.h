// The shot record of a recorded game: entries stage "_" time "_" points "@",
// nothing before or after. The server reads it to know the game's score.
#pragma once

#include <optional>
#include <string_view>

namespace webserver {

inline constexpr int kMaxShotRecordEntries = 4096;

// The sum of the points of every entry, or null when the text is not a shot
// record: an entry without exactly three parts, a stage that is not a
// non-negative integer, a time that is not a finite non-negative number,
// points other than 1 to 3, text after the last "@", or more entries than
// kMaxShotRecordEntries. The empty record scores 0.
std::optional<int> shotRecordScore(std::string_view record);

} // namespace webserver
