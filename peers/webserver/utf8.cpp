/*
 * Decodes one UTF-8 sequence at a time from its lead byte, and validates a text by stepping from
 * one sequence to the next until its end or the first length of 0.
 */
#include "peers/webserver/utf8.h"

namespace webserver {

std::size_t utf8SequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not settle the range: E0 80 80 decodes to 0 and F4 90 80 80 to
    // 0x110000, so both are refused by value.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return len;
}

bool isValidUtf8(std::string_view text) {
    std::uint32_t cp = 0;
    // An empty text passes.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = utf8SequenceAt(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

} // namespace webserver
