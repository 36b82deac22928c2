/*
 * Joins the values in the order given, puts the key last and hashes the result, so both sides must
 * use the same order.
 */
#include "peers/webserver/request_hash.h"

#include <openssl/crypto.h>

#include "platform/crypto/sha256.h"
#include "platform/text/text_units.h"

namespace webserver {

std::string requestHash(const std::vector<std::string_view>& values, std::string_view key) {
    std::string joined;
    for (auto v : values)
        joined += v;
    joined += key;
    return platform::crypto::sha256Hex(platform::text::toAsciiWithQuestion(joined));
}

bool hashMatches(std::string_view received, std::string_view expected) {
    // Equal lengths keep the comparison below from reading past the received text.
    if (expected.size() != 64 || received.size() != expected.size()) return false;
    return CRYPTO_memcmp(received.data(), expected.data(), expected.size()) == 0;
}

} // namespace webserver
