#include "app/rankings/rank_rules.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/text_units.h"

namespace rankings {

std::string regionOf(const std::vector<std::string>& codes, int index) {
    if (index < 0 || index >= static_cast<int>(codes.size())) return "none";
    return codes[static_cast<size_t>(index)];
}

std::string friendsFilter(std::string_view network, const std::vector<std::string>& ids) {
    std::vector<std::string_view> kept;
    for (const auto& id : ids) {
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
    }
    std::string out(network);
    out += ':';
    if (kept.empty()) return out + "0";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i) out += ',';
        out += kept[i];
    }
    return out;
}

std::string ownRankText(int rank) { return "Your ranking: " + std::to_string(rank); }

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

bool ladderChallengeShown(int index, bool ownId, int& ownRow) {
    if (ownId) {
        ownRow = index;
        return false;
    }
    return index < ownRow;
}

} // namespace rankings
