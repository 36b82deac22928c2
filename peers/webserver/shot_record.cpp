/*
 * Adds up the points of a shot record in one pass and gives up at the first bad entry, so no
 * partial sum gets out.
 */
#include "peers/webserver/shot_record.h"

#include "platform/text/invariant_number.h"

namespace webserver {

std::optional<int> shotRecordScore(std::string_view record) {
    int score = 0;
    int entries = 0;
    std::size_t start = 0;
    while (start < record.size()) {
        const std::size_t at = record.find('@', start);
        if (at == std::string_view::npos) return std::nullopt;
        // The cap also bounds the sum: 4096 entries of 3 points make 12288, far from overflowing
        // an int.
        if (++entries > kMaxShotRecordEntries) return std::nullopt;
        const std::string_view entry = record.substr(start, at - start);
        const std::size_t u1 = entry.find('_');
        const std::size_t u2 = u1 == std::string_view::npos ? u1 : entry.find('_', u1 + 1);
        if (u2 == std::string_view::npos || entry.find('_', u2 + 1) != std::string_view::npos)
            return std::nullopt;
        // For "2_1.5_3@0_4_2@" the first entry has u1 = 1 and u2 = 5, giving "2", "1.5" and "3";
        // start moves to 8 and the second entry brings the score to 5.
        const auto stage = platform::text::parseIntStrict(entry.substr(0, u1));
        const auto time = platform::text::parseFloatInvariant(entry.substr(u1 + 1, u2 - u1 - 1));
        const auto points = platform::text::parseIntStrict(entry.substr(u2 + 1));
        if (!stage || *stage < 0 || !time || *time < 0 || !points || *points < 1 || *points > 3)
            return std::nullopt;
        score += *points;
        start = at + 1;
    }
    return score;
}

} // namespace webserver
