#include "server/request_hash.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/sha256.h"
#include "platform/text/text_units.h"
#include "platform/text/utf8.h"

namespace server {

std::string requestHash(std::string_view text) {
    return platform::crypto::sha256Hex(platform::text::toAsciiWithQuestion(text));
}

std::string textToBase64(std::string_view text) { return platform::crypto::base64Encode(text); }

std::string base64ToText(std::string_view base64) {
    auto bytes = platform::crypto::base64Decode(base64);
    if (!bytes) return {};
    return platform::text::toValidUtf8(*bytes);
}

} // namespace server
