// Reading a tips or announcements reply and the new-item rule of the main
// menu's red spots: which items are newer than the player's seen marker, how
// many, and where the marker moves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct NoticeItem {
    std::int32_t time = 0; // server seconds
    std::string text;
};

// How the marker moves after a fetch. Tips: to the largest time of the
// reply. Announcements: to the time of the last item (in reply order) that
// is newer than the marker.
enum class MarkerRule { Largest, LastNewer };

struct NoticeFetch {
    std::vector<NoticeItem> items; // in reply order
    int newCount = 0;              // items newer than the marker
    std::int32_t marker = 0;       // the marker after this fetch
};

// The items of a reply that carries its marker, or null (with `problem`
// set) when a record is unreadable: a time that is not a whole number or a
// record without its text. Such a reply changes nothing.
std::optional<NoticeFetch> readNoticeReply(std::string_view body, std::int32_t marker, MarkerRule rule,
                                           std::string* problem = nullptr);

} // namespace server
