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
    std::string out;
    std::size_t used = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Sequence d = decodeUtf8(utf8, pos);
        const std::size_t u = unitsOf(d.codePoint);
        if (used + u > units) break;
        used += u;
        if (d.valid) {
            out.append(utf8.substr(pos, d.length));
        } else {
            out.append(kReplacementUtf8);
        }
        pos += d.length;
    }
    return out;
}

std::string toAsciiWithQuestion(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Utf8Sequence d = decodeUtf8(utf8, pos);
        out += d.codePoint < 0x80 ? static_cast<char>(d.codePoint) : '?';
        pos += d.length;
    }
    return out;
}

} // namespace platform::text
