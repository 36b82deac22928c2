// The web server's request heads: the peers' shared HTTP/1.1 head reader
// (peers/common/http_request_head.h) with this server's limits, and the
// target's path percent-decoded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "peers/common/http_request_head.h"

namespace webserver {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// A head off the front of `buffer`. Refused with 400: a head over
// kMaxHeadBytes (like any other head the server does not take) and a path
// with a bad percent escape; with 413 a body over `maxBodyBytes`.
peers::HttpHeadRead readRequestHead(std::string_view buffer, std::size_t maxBodyBytes);

// The target's path, percent-decoded ("+" is itself); empty when an escape is bad.
std::string decodedPath(const peers::HttpRequestHead& head);

} // namespace webserver
