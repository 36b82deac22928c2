// The head of an HTTP/1.1 request (request line and header fields, up to the
// blank line), parsed strictly: what the listener needs to frame the body and
// the connection, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace webserver {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

struct RequestHead {
    std::string method;
    std::string path; // the target without its query, percent-decoded
    std::string contentType;
    std::uint64_t contentLength = 0;
    bool keepAlive = true; // HTTP/1.1 unless "Connection: close"; HTTP/1.0 only with "keep-alive"
    bool expectContinue = false;
};

// The end of the head in `buffer` (just past the blank line), or 0 while it
// is incomplete.
std::size_t headLength(std::string_view buffer);

// `status` (when not null) says why a head is refused: 400 malformed, 501 a
// transfer coding (only Content-Length bodies are read), 505 another version.
std::optional<RequestHead> parseRequestHead(std::string_view head, int* status = nullptr);

} // namespace webserver
