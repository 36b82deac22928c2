// URL-encoded form bodies ("a=1&b=x%20y"), read strictly, and percent-escaping.
//
// Accepted: pairs separated by "&", each "name=value" with a non-empty name;
// "+" is a space and "%XX" one byte. Refused: an empty pair, a pair without
// "=", a bad escape, a control character after decoding, a name that comes
// twice, more fields than the limit. An empty body is a form with no fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace otp {

using FormFields = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::size_t kMaxFormFields = 16;

std::optional<FormFields> parseUrlForm(std::string_view body, std::size_t maxFields = kMaxFormFields);

// The value of the field `name`, or null.
const std::string* findField(const FormFields& fields, std::string_view name);

// Escapes every byte except the unreserved ones (letters, digits, "-._~").
std::string percentEscape(std::string_view text);

} // namespace otp
