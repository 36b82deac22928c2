/*
 * Builds a comma-joined id list, leaving out repeats and whatever isFriendId rejects.
 */
#include "server/friends_filter.h"

#include <algorithm>
#include <unordered_set>

bool isFriendId(const std::string& id) {
    return !id.empty() && id.size() <= 19 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::string friendsFilter(const std::vector<std::string>& ids) {
    std::unordered_set<std::string> seen;
    std::string out;
    for (const auto& id : ids) {
        // {"7", "x", "7", "12"} gives "7,12"; {"x"} leaves nothing and gives "0".
        if (!isFriendId(id) || !seen.insert(id).second) continue;
        if (!out.empty()) out += ',';
        out += id;
    }
    return out.empty() ? kNoPlayerFilter : out;
}
