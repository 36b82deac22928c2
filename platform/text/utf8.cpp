/*
 * Checks and repairs UTF-8 by stepping through it with decodeUtf8, whose length is at least 1, so
 * both loops end.
 */
#include "platform/text/utf8.h"

namespace platform::text {

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence s = decodeUtf8(text, pos);
        if (!s.valid) return false;
        pos += s.length;
    }
    return true;
}

std::string toValidUtf8(std::string_view text) {
    std::string out;
    // Only a starting size: a single stray byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Sequence s = decodeUtf8(text, pos);
        if (s.valid)
            out.append(text.substr(pos, s.length));
        else
            out.append(kReplacementUtf8);
        pos += s.length;
    }
    return out;
}

} // namespace platform::text
