#include "peers/webserver/reply.h"

#include <cstdint>

namespace webserver {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at `i` and its code point, or 0.
std::size_t sequenceAt(std::string_view s, std::size_t i, std::uint32_t& cp) {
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
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return len;
}

void appendElement(std::string& out, std::string_view name, std::string_view escapedText) {
    out += '<';
    out += name;
    out += '>';
    out += escapedText;
    out += "</";
    out += name;
    out += '>';
}

} // namespace

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = 0;
        const std::size_t len = sequenceAt(text, i, cp);
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        switch (cp) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Kept as character references so XML readers do not normalise them.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (cp < 0x20 || cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF)
                out += kReplacement;
            else
                out.append(text.substr(i, len));
        }
        i += len;
    }
    return out;
}

std::string renderReply(const Reply& reply) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VNResult>";
    appendElement(out, "Marker", xmlEscape(reply.marker));
    for (const Record& r : reply.records) {
        out += "<GResult>";
        const auto& values = r.values();
        for (std::size_t i = 0; i < values.size(); ++i)
            appendElement(out, "Pxy" + std::to_string(i), xmlEscape(values[i]));
        out += "</GResult>";
    }
    out += "</VNResult>\n";
    return out;
}

} // namespace webserver
