// Percent-decoding ("%41" is one byte, "A"), the one decoder of the peers'
// URL paths, query strings and url-encoded form bodies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace peers {

// What "+" means: itself in a URL's path, a space in a query or a form.
enum class Plus { Literal, Space };

// The decoded bytes, or nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(std::string_view text, Plus plus);

} // namespace peers
