/*
 * Copies text byte by byte, turning each escape into its byte and giving up at the first broken
 * one.
 */
#include "peers/common/percent_decoding.h"

#include "platform/text/hex.h"

namespace peers {

std::optional<std::string> percentDecode(std::string_view text, Plus plus) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus == Plus::Space) {
            out += ' ';
        } else if (c == '%') {
            // Both digits must exist: "%41" has size 3 and passes at i = 0, "%4" does not.
            if (i + 2 >= text.size()) return std::nullopt;
            const int byte = platform::text::hexByteValue(text[i + 1], text[i + 2]);
            if (byte < 0) return std::nullopt;
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace peers
