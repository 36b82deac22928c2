// SHA-256 digest as lower-case hexadecimal text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace platform::crypto {

inline constexpr std::size_t kSha256HexDigits = 64;

// The SHA-256 digest of the bytes, as 64 lower-case hex digits. Returns an
// empty text only if the crypto library itself fails.
std::string sha256Hex(std::string_view bytes);

// The same digits written into `out`, without allocating (the digest context
// is made once per thread and reused). False, with `out` untouched, only if
// the crypto library fails.
bool sha256HexInto(std::string_view bytes, std::span<char, kSha256HexDigits> out);

} // namespace platform::crypto
