#include "peers/webserver/reply.h"

#include "platform/text/utf8.h"

namespace webserver {
namespace {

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
    // XML readers drop an element text made only of blanks; written as a
    // character reference, a blank value reads back as it was sent.
    const bool onlyBlanks = !text.empty() && text.find_first_not_of(' ') == std::string_view::npos;
    std::size_t i = 0;
    while (i < text.size()) {
        const platform::text::Utf8Sequence seq = platform::text::decodeUtf8(text, i);
        // A bad byte is replaced on its own; the next one is read afresh.
        if (!seq.valid) {
            out += platform::text::kReplacementUtf8;
            ++i;
            continue;
        }
        const char32_t cp = seq.codePoint;
        const std::size_t len = seq.length;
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
        case ' ': out += onlyBlanks ? "&#32;" : " "; break;
        default:
            if (cp < 0x20 || cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF)
                out += platform::text::kReplacementUtf8;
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
