/*
 * Decodes the Base64 list and walks it comma by comma, collecting the ids that pass into a filter
 * that can write them as JSON.
 */
#include "peers/webserver/friends_filter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "platform/crypto/base64.h"

namespace webserver {

std::string FriendsFilter::idsJson() const { return nlohmann::json(ids).dump(); }

std::optional<std::string_view> friendsPlatform(std::string_view region) {
    if (region == "TTSel") return "TT";
    if (region == "FBSel") return "FB";
    return std::nullopt;
}

std::optional<FriendsFilter> readFriendsFilter(std::string_view platform, std::string_view base64) {
    const auto text = platform::crypto::base64Decode(base64);
    if (!text) return std::nullopt;
    FriendsFilter filter{std::string(platform), {}};
    // Holds views into the decoded text, which outlives the set, so no id is copied just to spot a
    // repeat.
    std::unordered_set<std::string_view> seen;
    std::string_view rest(*text);
    while (filter.ids.size() < kMaxFriendIds) {
        const std::size_t comma = rest.find(',');
        const std::string_view id = rest.substr(0, comma);
        const bool digits = !id.empty() && id.size() <= 20 &&
                            std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
        // From "12,0,,x,12,7" this keeps "12" and "7"; a rejected part is passed over without
        // failing the rest.
        if (digits && id != "0" && seen.insert(id).second) filter.ids.emplace_back(id);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return filter;
}

} // namespace webserver
