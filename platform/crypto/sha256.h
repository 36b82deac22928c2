// SHA-256 digest as lower-case hexadecimal text.
#pragma once

#include <string>
#include <string_view>

namespace platform::crypto {

// The SHA-256 digest of the bytes, as 64 lower-case hex digits. Returns an
// empty text only if the crypto library itself fails.
std::string sha256Hex(std::string_view bytes);

} // namespace platform::crypto
