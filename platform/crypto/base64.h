// Standard Base64 (RFC 4648 alphabet with "+" and "/", padded with "=").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

std::string base64Encode(std::string_view bytes);

// Strict decoding: the length must be a multiple of 4, every character must
// be in the alphabet, "=" may only fill the last one or two places, and the
// unused bits before the padding must be zero (only the canonical encoding of
// some bytes is accepted). No whitespace or line breaks are skipped. Anything
// else gives nullopt. The empty text decodes to no bytes.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace platform::crypto
