// Feeds arbitrary bytes to the push client's reply readers, as a
// registration answer and as a poll's batch after several cursors. Besides
// not crashing: a batch hands over only entries after the cursor asked
// with, in rising order, none beyond the reply's own cursor.
#include "platform/push/push_wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto r = platform::push::parseRegistration(text))
        if (r->playerId.empty() || r->pushToken.empty()) std::abort();
    for (uint64_t after : {uint64_t{0}, uint64_t{3}, UINT64_MAX}) {
        auto b = platform::push::parseBatch(text, after);
        if (!b) continue;
        if (b->cursor < after) std::abort();
        uint64_t last = after;
        for (const auto& n : b->notifications) {
            if (n.seq <= last || n.seq > b->cursor) std::abort();
            last = n.seq;
        }
    }
    return 0;
}
