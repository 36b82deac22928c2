// The web server reply reader with arbitrary bodies: markers anywhere,
// records with missing, extra, empty or non-integer children, broken,
// deep or huge documents.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/reply_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)server::hasMarker(body, "GETRECORD_OK");
    // Read as the logon and the heartbeat read their replies.
    for (const auto& ints : {std::vector<size_t>{}, std::vector<size_t>{1, 2, 3, 4, 5},
                             std::vector<size_t>{3, 4, 5, 6, 7, 8, 9, 13, 14, 16, 17, 19, 20}}) {
        auto rr = server::readRecords(body, ints);
        for (const auto& r : rr.records) {
            for (size_t i = 0; i < 24; ++i) {
                (void)r.text(i);
                (void)r.integer64(i);
            }
            for (size_t i : ints)
                if (!r.integer(i)) __builtin_trap(); // every kept record has its integers
        }
    }
    return 0;
}
