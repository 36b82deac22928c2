// Reads HTTP/1.1 requests from a byte stream, incrementally: the event loop
// feeds what arrived, and takes complete requests off the front (several may
// be queued on one keep-alive connection). The head is read by the peers'
// shared reader (peers/common/http_request_head.h) with the push service's
// limits; this adds the decoded query and a body by Content-Length. A chunked body,
// an oversized head or body, or broken syntax is an error with the status
// to answer; the connection is closed after it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace push {

struct HttpRequest {
    std::string method;
    std::string path;                           // the target before "?", percent-escapes kept
    std::map<std::string, std::string> query;   // decoded; the last of a doubled name wins
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    bool keepAlive = true;

    const std::string* header(const std::string& lowerName) const;
};

struct ParserLimits {
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;
    std::size_t maxHeaders = 64;
};

struct ParseError {
    int status = 400; // 400, 413, 431, 501, 505
    std::string message;
};

class HttpRequestParser {
public:
    explicit HttpRequestParser(ParserLimits limits = {}) : limits_(limits) {}

    void feed(std::string_view bytes) { buffer_.append(bytes); }
    // The next complete request, or null while more bytes are needed or
    // after an error (then error() says what went wrong).
    std::optional<HttpRequest> next();
    const std::optional<ParseError>& error() const { return error_; }
    // Bytes received that no complete request has taken yet.
    std::size_t buffered() const { return buffer_.size(); }

private:
    std::optional<HttpRequest> fail(int status, std::string message);

    ParserLimits limits_;
    std::string buffer_;
    std::optional<ParseError> error_;
};

} // namespace push
