// The tips and announcements reply with arbitrary bodies and markers: a
// reply is used whole or not at all, and what is used keeps its rules (the
// count never exceeds the items, the tips' marker never moves back).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/notice_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first four bytes are the seen marker.
    std::int32_t marker = 0;
    for (int i = 0; i < 4; ++i)
        marker = static_cast<std::int32_t>((static_cast<std::uint32_t>(marker) << 8) | data[i]);
    std::string_view body(reinterpret_cast<const char*>(data + 4), size - 4);
    for (auto rule : {server::MarkerRule::Largest, server::MarkerRule::LastNewer}) {
        auto got = server::readNoticeReply(body, marker, rule);
        if (!got) continue;
        if (got->newCount < 0 || static_cast<size_t>(got->newCount) > got->items.size()) __builtin_trap();
        if (got->newCount > 0 && got->marker <= marker) __builtin_trap(); // a new item moves the marker on
    }
    return 0;
}
