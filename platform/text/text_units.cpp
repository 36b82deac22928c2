/*
 * Walks UTF-8 one decoded sequence at a time, moving on by the length the decoder reports, so an
 * ill-formed run counts once in each function here.
 */
#include "platform/text/text_units.h"

#include "platform/text/utf8.h"

namespace platform::text {
namespace {

std::size_t unitsOf(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

} // namespace

std::size_t unitLength(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Sequence d = decodeUtf8(utf8, pos);
        units += unitsOf(d.codePoint);
        pos += d.length;
    }
    return units;
}

std::string unitPrefix(std::string_view utf8, std::size_t units) {
    // The cut falls between two sequences, so the start reads the same on its
    // own as inside the whole text.
    std::size_t used = 0;
    std::size_t cut = 0;
    while (cut < utf8.size()) {
        const Utf8Sequence d = decodeUtf8(utf8, cut);
        const std::size_t u = unitsOf(d.codePoint);
        // With units 2, "a" uses 1 and a following U+1F600 would bring the total to 3, so the cut
        // stays right after "a".
        if (used + u > units) break;
        used += u;
        cut += d.length;
    }
    return toValidUtf8(utf8.substr(0, cut));
}

std::string toAsciiWithQuestion(std::string_view utf8) {
    std::string out;
    // Each sequence of one or more bytes yields one byte, so the input size is enough.
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Sequence d = decodeUtf8(utf8, pos);
        out += d.codePoint < 0x80 ? static_cast<char>(d.codePoint) : '?';
        pos += d.length;
    }
    return out;
}

} // namespace platform::text
