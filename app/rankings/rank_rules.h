// Engine-free rules of the ranking and ladder screens and their requests:
// the selection texts, the own-rank text, the last-online text of a row,
// the ranking-row picture rule and the ladder's own-row rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rankings {

// Score kind and its time field for the mode dropdown (0 arcade, any other single ball).
inline const char* selType(int mode) { return mode == 0 ? "AC_High" : "SB_High"; }
inline const char* selTypeTime(int mode) { return mode == 0 ? "AC_HighTime" : "SB_HighTime"; }
inline const char* ladderType(int mode) { return mode == 0 ? "ARCADE" : "SINGLEBALL"; }

// The two-letter code of the country at `index` of the table, "none" out of range.
std::string regionOf(const std::vector<std::string>& codes, int index);

// "Your ranking: " and the rank.
std::string ownRankText(int rank);

// The last-online text of a row last seen `lastOnline` server seconds, at
// server time `serverNow`, written into `out` (whose storage it keeps): the
// four forms of the elapsed time as a 32-bit integer; empty for a time of 0,
// which the server sends for rows that carry none (ladder rows).
void lastOnlineInto(std::int64_t serverNow, std::int64_t lastOnline, std::string& out);

// The ladder list's own-row rule, for one row bound at `index`: whether its
// challenge button shows: only above the player's own row. `ownRow` is the
// index of the player's own row (kNoOwnRow when none is known); a row with
// the player's id becomes it.
inline constexpr int kNoOwnRow = 100;
bool ladderChallengeShown(int index, bool ownId, int& ownRow);

} // namespace rankings
