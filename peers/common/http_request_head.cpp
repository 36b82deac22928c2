/*
 * Parses the request line and header fields at the front of a connection's buffer, or says why it
 * will not. The reader keeps no state between calls: after Incomplete the caller adds bytes and
 * calls again with the whole buffer. The checks run in order: size, request line, fields, then the
 * framing of the body. The first that fails ends the read through refuse().
 */
#include "peers/common/http_request_head.h"

#include <algorithm>

namespace peers {

// Independent of the locale, unlike std::tolower, and defined for negative chars too.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes have to be compared first: std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The result is a view into the caller's text, so it lives no longer than that text.
std::string_view trimOptionalWhitespace(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), asciiLower);
    return out;
}

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar); }

// The comma-separated tokens of a field value, one by one.
template <class Fn> void eachToken(std::string_view value, Fn fn) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        fn(trimOptionalWhitespace(value.substr(0, comma)));
        // Without this break, npos + 1 would wrap to 0, remove nothing and loop forever on the
        // last token.
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

// The head stays empty and the length 0, so no half-read request leaves with a refusal.
HttpHeadRead refuse(int status, std::string message) {
    HttpHeadRead r;
    r.outcome = HttpHeadRead::Outcome::Refused;
    r.status = status;
    r.message = std::move(message);
    return r;
}

} // namespace

// Names are stored in lower case, so "Host" finds nothing and "host" does. The pointer is into the
// map and ends with the head; null means the field was not sent.
const std::string* HttpRequestHead::field(const std::string& lowerName) const {
    const auto it = fields.find(lowerName);
    return it == fields.end() ? nullptr : &it->second;
}

std::string_view HttpRequestHead::path() const {
    // Without a "?" find() gives npos, and substr(0, npos) is the whole target.
    return std::string_view(target).substr(0, target.find('?'));
}

std::string_view HttpRequestHead::query() const {
    const std::size_t q = target.find('?');
    return q == std::string::npos ? std::string_view() : std::string_view(target).substr(q + 1);
}

HttpHeadRead readHttpRequestHead(std::string_view buffer, const HttpHeadRules& rules) {
    // Empty lines before a request are allowed (RFC 9112, 2.2).
    std::size_t start = 0;
    while (start + 1 < buffer.size() && buffer[start] == '\r' && buffer[start + 1] == '\n')
        start += 2;
    const std::size_t headEnd = buffer.find("\r\n\r\n", start);
    if (headEnd == std::string_view::npos) {
        // No blank line yet: a head already over the limit is refused now, so a peer that never
        // ends it cannot make the buffer grow without bound.
        if (buffer.size() - start > rules.maxHeadBytes)
            return refuse(rules.tooLargeStatus, "request head too large");
        return {};
    }
    if (headEnd - start > rules.maxHeadBytes) return refuse(rules.tooLargeStatus, "request head too large");
    // The closing blank line is cut off, so the last line has no CRLF of its own; hence the
    // std::min with head.size() wherever a line end is sought.
    const std::string_view head = buffer.substr(start, headEnd - start);
    if (head.find('\0') != std::string_view::npos) return refuse(400, "NUL byte in the request head");

    HttpHeadRead read;
    HttpRequestHead& req = read.head;
    std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    // Exactly two spaces are allowed; a third would leave it open where the target ends.
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos)
        return refuse(400, "malformed request line");
    req.method = std::string(requestLine.substr(0, sp1));
    std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (!isToken(req.method)) return refuse(400, "malformed method");
    // The absolute form ("http://host/path") names the same path.
    if (rules.acceptAbsoluteForm && target.substr(0, 7) == "http://") {
        const std::size_t slash = target.find('/', 7);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    if (target.empty() || target.front() != '/') return refuse(400, "the target must be a path");
    // Only visible ASCII passes; other bytes have to come percent-encoded.
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7F) return refuse(400, "malformed target");
    req.target = std::string(target);
    if (version == "HTTP/1.0") {
        // Set before the fields are read, so that a Connection field can still turn it back on.
        req.keepAlive = false;
    } else if (version != "HTTP/1.1") {
        return refuse(version.substr(0, 5) == "HTTP/" ? 505 : 400, "only HTTP/1.1 and HTTP/1.0");
    }

    // lineEnd is at the CRLF before the next field, which starts 2 bytes on; at head.size() no
    // field is left.
    while (lineEnd < head.size()) {
        const std::size_t from = lineEnd + 2;
        lineEnd = std::min(head.find("\r\n", from), head.size());
        const std::string_view line = head.substr(from, lineEnd - from);
        const std::size_t colon = line.find(':');
        // A space is no token character, so this also refuses "Host : x" and a folded line that
        // begins with white space.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refuse(400, "malformed header line");
        const std::string_view value = trimOptionalWhitespace(line.substr(colon + 1));
        // Bytes from 0x80 up pass; a lone CR or LF does not.
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7F) return refuse(400, "control character in a header");
        std::string name = lower(line.substr(0, colon));
        // Handled before the values are joined, so each Connection line counts, a repeated one
        // too.
        if (name == "connection") {
            eachToken(value, [&req](std::string_view t) {
                if (equalsIgnoringCase(t, "close")) req.keepAlive = false;
                if (equalsIgnoringCase(t, "keep-alive")) req.keepAlive = true;
            });
        } else if (name == "expect") {
            if (!equalsIgnoringCase(value, "100-continue")) return refuse(400, "unknown expectation");
            req.expectContinue = true;
        }
        if (const auto it = req.fields.find(name); it != req.fields.end()) {
            // Two values of these could be read differently by two programs, the length above all,
            // so they are refused rather than joined.
            if (name == "content-length" || name == "host" || name == "authorization")
                return refuse(400, "doubled " + name + " header");
            it->second += ", " + std::string(value);
        } else {
            // Only a new name gets here; a repeated one adds to its entry and not to the count.
            if (rules.maxFields && req.fields.size() == rules.maxFields)
                return refuse(rules.tooLargeStatus, "too many headers");
            req.fields.emplace(std::move(name), std::string(value));
        }
    }

    if (req.field("transfer-encoding"))
        return refuse(501, "chunked or encoded bodies are not accepted; send Content-Length");
    if (const std::string* cl = req.field("content-length")) {
        // At most 12 digits and nothing else: std::stoull can then neither throw nor overflow, and
        // "+5" or "5, 5" is refused.
        if (cl->empty() || cl->size() > 12 ||
            !std::all_of(cl->begin(), cl->end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse(400, "malformed Content-Length");
        req.contentLength = std::stoull(*cl);
        if (req.contentLength > rules.maxBodyBytes)
            return refuse(413, "body over " + std::to_string(rules.maxBodyBytes) + " bytes");
    }
    read.outcome = HttpHeadRead::Outcome::Complete;
    // Counted from the front of the buffer: "GET / HTTP/1.1" is 14 bytes, so the length is 18, or
    // 20 with one empty line before it.
    read.length = headEnd + 4;
    return read;
}

} // namespace peers
