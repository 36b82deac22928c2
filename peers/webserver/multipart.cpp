/*
 * Reads a multipart/form-data body in one forward pass. The boundary comes from the content type,
 * and from then on the position moves from one delimiter to the next, with a part's header lines
 * and content in between. One parameter splitter serves both the content type and each part's
 * disposition line. A broken rule gives up the whole body, so a caller never sees some of the
 * parts.
 */
#include "peers/webserver/multipart.h"

#include "peers/common/http_request_head.h"

namespace webserver {
namespace {

using peers::asciiLower;
using peers::equalsIgnoringCase;
using peers::trimOptionalWhitespace;

// Splits "a; b=c; d=\"e;f\"" at the semicolons outside quotes: the first
// item, then name/value parameters (quotes removed). False when malformed.
struct Param {
    std::string name;
    std::string value;
};
// Works in two steps: cut at the semicolons with the quotes still in place, then trim each item
// and split it at its first equals sign. After a false return, first and params may be partly
// filled and must not be used.
bool splitParams(std::string_view text, std::string& first, std::vector<Param>& params) {
    // Starts with one item, so items[0] exists even for an empty text.
    std::vector<std::string> items(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // An escaped character is taken without its backslash and without a look at what it
            // is, so an escaped quote does not end the quoted text.
            if (c == '\\' && i + 1 < text.size()) {
                items.back() += text[++i];
                continue;
            }
            if (c == '"') quoted = false;
            items.back() += c;
        } else if (c == '"') {
            quoted = true;
            items.back() += c;
        } else if (c == ';') {
            items.emplace_back();
        } else {
            items.back() += c;
        }
    }
    if (quoted) return false;
    first = std::string(trimOptionalWhitespace(items[0]));
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::string_view item = trimOptionalWhitespace(items[i]);
        // Lets a trailing or doubled semicolon pass.
        if (item.empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string_view::npos) return false;
        Param p{std::string(trimOptionalWhitespace(item.substr(0, eq))),
                std::string(trimOptionalWhitespace(item.substr(eq + 1)))};
        // The size test keeps a lone quote from counting as both the opening and the closing one,
        // as in the item "a=" written with its quotes, whose value is a single quote; that value
        // is refused below.
        if (p.value.size() >= 2 && p.value.front() == '"' && p.value.back() == '"')
            p.value = p.value.substr(1, p.value.size() - 2);
        else if (p.value.find('"') != std::string::npos)
            return false;
        // Lower-cased here so that callers can compare with "boundary", "name" and "filename"
        // directly.
        for (char& c : p.name)
            c = asciiLower(c);
        params.push_back(std::move(p));
    }
    return true;
}

} // namespace

std::string multipartBoundary(std::string_view contentType) {
    std::string type;
    std::vector<Param> params;
    if (!splitParams(contentType, type, params) || !equalsIgnoringCase(type, "multipart/form-data"))
        return {};
    for (const auto& p : params) {
        if (p.name != "boundary") continue;
        // RFC 2046 allows a boundary at most 70 characters. The loop below admits printable ASCII
        // only, so it cannot contain a line break.
        if (p.value.empty() || p.value.size() > 70) return {};
        for (char c : p.value)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return {};
        return p.value;
    }
    return {};
}

// Each part's content is a view into body, so body must outlive the result; names are copies.
std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view contentType,
                                                         std::string_view body) {
    const std::string boundary = multipartBoundary(contentType);
    if (boundary.empty()) return std::nullopt;
    const std::string first = "--" + boundary;
    const std::string delimiter = "\r\n--" + boundary;
    // The first delimiter opens the body (no preamble is sent by clients).
    if (body.substr(0, first.size()) != first) return std::nullopt;
    // At the top of the loop pos is just past a boundary and never beyond the end of body, so
    // substr cannot throw. With boundary "b" and one field "a" holding "hi", pos is 3, the header
    // starts at 5 and is 40 bytes long, the content spans 49 to 51, and pos becomes 56, where the
    // closing "--" stands.
    std::size_t pos = first.size();
    std::vector<MultipartPart> parts;
    for (;;) {
        if (body.substr(pos, 2) == "--")
            return parts.empty() ? std::nullopt : std::optional(std::move(parts));
        // Also refuses content in which a line merely begins with the boundary, such as "--abcd"
        // for boundary "abc".
        if (body.substr(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        // Tested after the closing mark, so exactly eight parts pass and the start of a ninth
        // fails.
        if (parts.size() == kMaxMultipartParts) return std::nullopt;
        const std::size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string_view::npos) return std::nullopt;
        std::string_view head = body.substr(pos, headEnd - pos);
        MultipartPart part;
        bool disposed = false;
        while (!head.empty()) {
            const std::size_t eol = head.find("\r\n");
            // The last header line has no line break left in head; eol is then npos and substr
            // takes the rest.
            const std::string_view line = head.substr(0, eol);
            head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return std::nullopt;
            if (!equalsIgnoringCase(line.substr(0, colon), "content-disposition")) continue;
            // A second disposition line would leave the field's name ambiguous.
            if (disposed) return std::nullopt;
            std::string kind;
            std::vector<Param> params;
            if (!splitParams(line.substr(colon + 1), kind, params) || !equalsIgnoringCase(kind, "form-data"))
                return std::nullopt;
            for (const auto& p : params) {
                if (p.name == "name") part.name = p.value;
                if (p.name == "filename") {
                    part.fileName = p.value;
                    part.hasFileName = true;
                }
            }
            disposed = true;
        }
        if (!disposed || part.name.empty()) return std::nullopt;
        const std::size_t contentStart = headEnd + 4;
        // The delimiter includes the line break before the dashes, so that break is not part of
        // the content. Content may be empty, with end equal to contentStart.
        const std::size_t end = body.find(delimiter, contentStart);
        if (end == std::string_view::npos) return std::nullopt;
        part.content = body.substr(contentStart, end - contentStart);
        parts.push_back(std::move(part));
        pos = end + delimiter.size();
    }
}

} // namespace webserver
