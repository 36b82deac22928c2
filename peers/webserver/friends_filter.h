// The friends filter the app sends with the friends lists and the friends
// rank ("SelWhat", "SocialData"): the Base64 of decimal ids joined by ","
// ("0" names nobody). The request's region names the platform of the ids:
// "TTSel" Twitter, "FBSel" Facebook. The ids are matched against the linked
// social accounts (table social_links) as one bound parameter, never as SQL
// text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webserver {

// Ids past this many are not read.
inline constexpr std::size_t kMaxFriendIds = 10000;
// The size cap of a filter field (the request body's own cap is 64 KiB).
inline constexpr std::size_t kFriendsFilterBytes = 60 * 1024;

struct FriendsFilter {
    std::string platform;         // "TT" or "FB", as social_links names it
    std::vector<std::string> ids; // decimal ids, each once, in the order sent

    // The ids as a JSON array of texts, the one parameter the queries bind
    // (json_each).
    std::string idsJson() const;
};

// "TT" for "TTSel", "FB" for "FBSel", nullopt for any other region.
std::optional<std::string_view> friendsPlatform(std::string_view region);

// The filter over ids of `platform` in `base64`; nullopt when the text is
// not Base64. Ids that are not 1 to 20 decimal digits, and the "0" that
// names nobody, are skipped; each id is kept once, at most kMaxFriendIds.
std::optional<FriendsFilter> readFriendsFilter(std::string_view platform, std::string_view base64);

} // namespace webserver
