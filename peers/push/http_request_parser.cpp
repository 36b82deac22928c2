#include "peers/push/http_request_parser.h"

#include <algorithm>
#include <cctype>

namespace push {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos))
            return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool parseQuery(std::string_view q, std::map<std::string, std::string>& out) {
    while (!q.empty()) {
        const std::size_t amp = std::min(q.find('&'), q.size());
        const std::string_view pair = q.substr(0, amp);
        q.remove_prefix(std::min(amp + 1, q.size()));
        if (pair.empty()) continue;
        const std::size_t eq = std::min(pair.find('='), pair.size());
        auto name = percentDecode(pair.substr(0, eq));
        auto value = percentDecode(eq < pair.size() ? pair.substr(eq + 1) : std::string_view());
        if (!name || !value) return false;
        out[*name] = *value;
    }
    return true;
}

} // namespace

const std::string* HttpRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? nullptr : &it->second;
}

std::optional<HttpRequest> HttpRequestParser::fail(int status, std::string message) {
    error_ = ParseError{status, std::move(message)};
    buffer_.clear();
    return std::nullopt;
}

std::optional<HttpRequest> HttpRequestParser::next() {
    if (error_) return std::nullopt;
    // Empty lines before a request are allowed (RFC 9112, 2.2).
    std::size_t start = 0;
    while (start + 1 < buffer_.size() && buffer_[start] == '\r' && buffer_[start + 1] == '\n') start += 2;
    const std::size_t headEnd = buffer_.find("\r\n\r\n", start);
    if (headEnd == std::string::npos) {
        if (buffer_.size() - start > limits_.maxHeadBytes) return fail(431, "request head too large");
        return std::nullopt;
    }
    if (headEnd - start > limits_.maxHeadBytes) return fail(431, "request head too large");
    const std::string_view head(buffer_.data() + start, headEnd - start);

    HttpRequest req;
    std::size_t lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string_view requestLine = head.substr(0, lineEnd);
    const std::size_t sp1 = requestLine.find(' ');
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || requestLine.find(' ', sp2 + 1) != std::string_view::npos)
        return fail(400, "malformed request line");
    req.method = std::string(requestLine.substr(0, sp1));
    const std::string_view target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = requestLine.substr(sp2 + 1);
    if (!isToken(req.method)) return fail(400, "malformed method");
    if (target.empty() || target.front() != '/') return fail(400, "the target must be a path");
    for (unsigned char c : target)
        if (c <= 0x20 || c >= 0x7F) return fail(400, "malformed target");
    if (version == "HTTP/1.0") {
        req.keepAlive = false;
    } else if (version != "HTTP/1.1") {
        return fail(version.rfind("HTTP/", 0) == 0 ? 505 : 400, "only HTTP/1.1 and HTTP/1.0");
    }
    const std::size_t qmark = target.find('?');
    req.path = std::string(target.substr(0, qmark));
    if (qmark != std::string_view::npos && !parseQuery(target.substr(qmark + 1), req.query))
        return fail(400, "malformed query");

    while (lineEnd < head.size()) {
        const std::size_t from = lineEnd + 2;
        lineEnd = std::min(head.find("\r\n", from), head.size());
        const std::string_view line = head.substr(from, lineEnd - from);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return fail(400, "malformed header line");
        const std::string_view value = trim(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7F) return fail(400, "control character in a header");
        if (req.headers.size() == limits_.maxHeaders) return fail(431, "too many headers");
        std::string name = lower(line.substr(0, colon));
        if (req.headers.count(name)) {
            if (name == "content-length" || name == "host" || name == "authorization")
                return fail(400, "doubled " + name + " header");
            req.headers[name] += ", " + std::string(value);
        } else {
            req.headers.emplace(std::move(name), std::string(value));
        }
    }

    if (req.header("transfer-encoding")) return fail(501, "chunked or encoded bodies are not accepted; send Content-Length");
    std::size_t length = 0;
    if (const std::string* cl = req.header("content-length")) {
        if (cl->empty() || cl->size() > 12 || !std::all_of(cl->begin(), cl->end(), [](char c) { return c >= '0' && c <= '9'; }))
            return fail(400, "malformed Content-Length");
        const unsigned long long n = std::stoull(*cl);
        if (n > limits_.maxBodyBytes)
            return fail(413, "body over " + std::to_string(limits_.maxBodyBytes) + " bytes");
        length = static_cast<std::size_t>(n);
    }
    const std::size_t bodyStart = headEnd + 4;
    if (buffer_.size() - bodyStart < length) return std::nullopt;
    req.body = buffer_.substr(bodyStart, length);
    if (const std::string* conn = req.header("connection")) {
        const std::string c = lower(*conn);
        if (c.find("close") != std::string::npos) req.keepAlive = false;
        if (c.find("keep-alive") != std::string::npos) req.keepAlive = true;
    }
    buffer_.erase(0, bodyStart + length);
    return req;
}

} // namespace push
