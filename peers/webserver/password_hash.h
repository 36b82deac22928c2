// Stored passwords: PBKDF2-HMAC-SHA256 with a random 16-byte salt per
// password, kept as "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in
// Base64). The iteration count travels with each hash, so changing the
// setting affects only passwords stored after the change.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webserver {

// Null only when the crypto library fails.
std::optional<std::string> hashPassword(std::string_view password, int iterations);

// False for a wrong password and for a stored text that is not a hash of
// this kind.
bool verifyPassword(std::string_view password, std::string_view stored);

} // namespace webserver
