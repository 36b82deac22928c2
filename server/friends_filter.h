// The friends filter the ranking and opponent requests send (in Base64) and
// the web server reads: decimal ids joined by ",", each once, in the order
// added. Only ids of decimal digits go in, so the server can read it as a
// list of numbers and never has to put request text into a query. The
// filter that matches no player names only "0".
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kNoPlayerFilter = "0";

// True for 1 to 19 decimal digits.
bool isFriendId(const std::string& id);
// The filter over `ids` (others skipped, doubles once); the no-player
// filter when none is left.
std::string friendsFilter(const std::vector<std::string>& ids);
