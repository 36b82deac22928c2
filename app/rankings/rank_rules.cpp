/*
 * Pure functions that turn numbers from the ranking screens into texts and a button state; the
 * only state they change is what the caller passes in by reference.
 */
#include "app/rankings/rank_rules.h"

#include <cstdio>

#include "platform/text/text_units.h"

namespace rankings {

std::string regionOf(const std::vector<std::string>& codes, int index) {
    if (index < 0 || index >= static_cast<int>(codes.size())) return "none";
    return codes[static_cast<size_t>(index)];
}

std::string ownRankText(int rank) { return "Your ranking: " + std::to_string(rank); }

// 90000 elapsed seconds give "1 days", 7300 give "2 hours" and 150 give "2 mins". Under a minute,
// or a last-seen time slightly ahead of the server's, gives "Online".
void lastOnlineInto(std::int64_t serverNow, std::int64_t lastOnline, std::string& out) {
    if (lastOnline == 0) {
        out.clear();
        return;
    }
    const auto e = static_cast<std::int32_t>(static_cast<std::uint32_t>(serverNow - lastOnline));
    char buf[48];
    if (e >= 86400)
        std::snprintf(buf, sizeof buf, "Last online: %d days", e / 86400);
    else if (e >= 3600)
        std::snprintf(buf, sizeof buf, "Last online: %d hours", e / 3600);
    else if (e % 3600 >= 60)
        std::snprintf(buf, sizeof buf, "Last online: %d mins", (e % 3600) / 60);
    else
        std::snprintf(buf, sizeof buf, "Online");
    out.assign(buf);
}

// The answer depends on rows bound earlier: once row 3 is found to be the player's, rows 0 to 2
// show the button and later ones do not.
bool ladderChallengeShown(int index, bool ownId, int& ownRow) {
    if (ownId) {
        ownRow = index;
        return false;
    }
    return index < ownRow;
}

} // namespace rankings
