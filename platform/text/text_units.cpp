#include "platform/text/text_units.h"

#include <cstdint>

namespace platform::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0; // bytes consumed, at least 1
    bool valid = false;
};

bool isContinuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Reads one code point at `pos`. Well-formed sequences follow the Unicode
// table of well-formed UTF-8 byte sequences; anything else consumes its
// maximal ill-formed prefix (at least one byte) and reads as U+FFFD.
Decoded decodeAt(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t need = 0;           // continuation bytes after the lead
    unsigned char secondLow = 0x80; // allowed range of the first continuation
    unsigned char secondHigh = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;  // no overlong forms
        if (lead == 0xED) secondHigh = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;  // no overlong forms
        if (lead == 0xF4) secondHigh = 0x8F; // nothing above U+10FFFF
    } else {
        return {kReplacement, 1, false};
    }

    std::size_t i = pos + 1;
    for (std::size_t k = 0; k < need; ++k, ++i) {
        if (i >= s.size()) return {kReplacement, i - pos, false};
        const unsigned char c = byte(i);
        const bool ok = k == 0 ? (c >= secondLow && c <= secondHigh) : isContinuation(c);
        if (!ok) return {kReplacement, i - pos, false};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, need + 1, true};
}

std::size_t unitsOf(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

void appendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

} // namespace

std::size_t unitLength(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decodeAt(utf8, pos);
        units += unitsOf(d.codePoint);
        pos += d.length;
    }
    return units;
}

std::string unitPrefix(std::string_view utf8, std::size_t units) {
    std::string out;
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decodeAt(utf8, pos);
        const std::size_t u = unitsOf(d.codePoint);
        if (used + u > units) break;
        used += u;
        if (d.valid) {
            out.append(utf8.substr(pos, d.length));
        } else {
            appendReplacement(out);
        }
        pos += d.length;
    }
    return out;
}

std::string toAsciiWithQuestion(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decodeAt(utf8, pos);
        out += d.codePoint < 0x80 ? static_cast<char>(d.codePoint) : '?';
        pos += d.length;
    }
    return out;
}

} // namespace platform::text
