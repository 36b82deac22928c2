/*
 * Adds one check to the shared head reader: a complete head is turned into a refusal when its path
 * cannot be decoded.
 */
#include "peers/webserver/http_head.h"

#include "peers/common/percent_decoding.h"

namespace webserver {

peers::HttpHeadRead readRequestHead(std::string_view buffer, std::size_t maxBodyBytes) {
    peers::HttpHeadRead read =
        peers::readHttpRequestHead(buffer, peers::HttpHeadRules{kMaxHeadBytes, 0, maxBodyBytes, 400, true});
    if (read.outcome == peers::HttpHeadRead::Outcome::Complete && decodedPath(read.head).empty()) {
        read.outcome = peers::HttpHeadRead::Outcome::Refused;
        read.status = 400;
        read.message = "malformed path";
    }
    return read;
}

// A failed decode becomes an empty string, the mark readRequestHead tests for.
std::string decodedPath(const peers::HttpRequestHead& head) {
    return peers::percentDecode(head.path(), peers::Plus::Literal).value_or(std::string());
}

} // namespace webserver
