#include "peers/webserver/http_head.h"

#include <charconv>

namespace webserver {
namespace {

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isTokenChar(c)) return false;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodePath(std::string_view target) {
    // The absolute form ("http://host/path") names the same path.
    if (target.substr(0, 7) == "http://") {
        const std::size_t slash = target.find('/', 7);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    if (target.empty() || target.front() != '/') return std::nullopt;
    target = target.substr(0, target.find('?'));
    std::string out;
    for (std::size_t i = 0; i < target.size(); ++i) {
        const char c = target[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 2 >= target.size()) return std::nullopt;
        const int hi = hexValue(target[i + 1]), lo = hexValue(target[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The comma-separated tokens of a field value, one by one.
template <class Fn> void eachToken(std::string_view value, Fn fn) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        fn(trim(value.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

} // namespace

std::size_t headLength(std::string_view buffer) {
    const std::size_t end = buffer.find("\r\n\r\n");
    return end == std::string_view::npos ? 0 : end + 4;
}

std::optional<RequestHead> parseRequestHead(std::string_view head, int* status) {
    auto refuse = [status](int s) -> std::optional<RequestHead> {
        if (status) *status = s;
        return std::nullopt;
    };
    if (head.size() > kMaxHeadBytes) return refuse(400);
    // Before the request line, blank lines are allowed and ignored.
    while (head.substr(0, 2) == "\r\n")
        head.remove_prefix(2);
    for (char c : head)
        if (c == '\0') return refuse(400);

    std::size_t eol = head.find("\r\n");
    if (eol == std::string_view::npos) return refuse(400);
    const std::string_view line = head.substr(0, eol);
    const std::size_t sp1 = line.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return refuse(400);
    RequestHead h;
    h.method = std::string(line.substr(0, sp1));
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (!isToken(h.method)) return refuse(400);
    if (version == "HTTP/1.0")
        h.keepAlive = false;
    else if (version != "HTTP/1.1")
        return refuse(version.substr(0, 5) == "HTTP/" ? 505 : 400);
    const auto path = decodePath(target);
    if (!path) return refuse(400);
    h.path = *path;

    bool haveLength = false;
    std::string_view rest = head.substr(eol + 2);
    while (!rest.empty()) {
        eol = rest.find("\r\n");
        if (eol == std::string_view::npos) return refuse(400);
        const std::string_view field = rest.substr(0, eol);
        rest.remove_prefix(eol + 2);
        if (field.empty()) break; // the blank line
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) return refuse(400);
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = trim(field.substr(colon + 1));
        for (char c : value)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return refuse(400);
        if (iequals(name, "Content-Length")) {
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
                (haveLength && n != h.contentLength))
                return refuse(400);
            h.contentLength = n;
            haveLength = true;
        } else if (iequals(name, "Transfer-Encoding")) {
            return refuse(501);
        } else if (iequals(name, "Content-Type")) {
            h.contentType = std::string(value);
        } else if (iequals(name, "Connection")) {
            eachToken(value, [&h](std::string_view t) {
                if (iequals(t, "close")) h.keepAlive = false;
                if (iequals(t, "keep-alive")) h.keepAlive = true;
            });
        } else if (iequals(name, "Expect")) {
            if (!iequals(value, "100-continue")) return refuse(400);
            h.expectContinue = true;
        }
    }
    if (!rest.empty()) return refuse(400);
    return h;
}

} // namespace webserver
