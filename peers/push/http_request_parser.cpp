/*
 * Collects bytes in one buffer and cuts a request off its front only when head and body are both
 * complete. Until then each call to next() reads the head again from the start, so no parsing
 * state is kept between calls. The first error is final: it empties the buffer and makes every
 * later next() return null.
 */
#include "peers/push/http_request_parser.h"

#include <algorithm>

#include "peers/common/http_request_head.h"
#include "peers/common/percent_decoding.h"

namespace push {
namespace {

// More lenient than a form body: empty pairs are skipped and a name without "=" gets an empty
// value, so "a&&b=1" gives a="" and b="1". Only a bad escape fails.
bool parseQuery(std::string_view q, std::map<std::string, std::string>& out) {
    while (!q.empty()) {
        const std::size_t amp = std::min(q.find('&'), q.size());
        const std::string_view pair = q.substr(0, amp);
        q.remove_prefix(std::min(amp + 1, q.size()));
        if (pair.empty()) continue;
        const std::size_t eq = std::min(pair.find('='), pair.size());
        auto name = peers::percentDecode(pair.substr(0, eq), peers::Plus::Space);
        auto value = peers::percentDecode(eq < pair.size() ? pair.substr(eq + 1) : std::string_view(),
                                          peers::Plus::Space);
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
    peers::HttpHeadRead read = peers::readHttpRequestHead(
        buffer_, peers::HttpHeadRules{limits_.maxHeadBytes, limits_.maxHeaders, limits_.maxBodyBytes, 431});
    if (read.outcome == peers::HttpHeadRead::Outcome::Refused)
        return fail(read.status, std::move(read.message));
    if (read.outcome == peers::HttpHeadRead::Outcome::Incomplete) return std::nullopt;

    peers::HttpRequestHead& head = read.head;
    HttpRequest req;
    req.path = std::string(head.path());
    // Done before the body has arrived, so a malformed query is refused without waiting for it.
    if (!parseQuery(head.query(), req.query)) return fail(400, "malformed query");
    const std::size_t length = static_cast<std::size_t>(head.contentLength);
    // With a 120-byte head and a length of 10, 125 buffered bytes return null and stay untouched;
    // 135 yield a request and leave 5 for the next.
    if (buffer_.size() - read.length < length) return std::nullopt;
    req.method = std::move(head.method);
    req.headers = std::move(head.fields);
    req.keepAlive = head.keepAlive;
    req.body = buffer_.substr(read.length, length);
    buffer_.erase(0, read.length + length);
    return req;
}

} // namespace push
