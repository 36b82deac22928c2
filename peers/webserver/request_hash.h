// The request hash: SHA-256 of the named values and the shared key,
// concatenated and taken as ASCII ("?" for every other character), as 64
// lower-case hex digits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webserver {

std::string requestHash(const std::vector<std::string_view>& values, std::string_view key);

// Constant-time comparison of a received hash with the expected one.
bool hashMatches(std::string_view received, std::string_view expected);

} // namespace webserver
