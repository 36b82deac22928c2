// The request hash and the Base64 text fields of the web server protocol.
#pragma once

#include <string>
#include <string_view>

namespace server {

// Lower-case hex SHA-256 of the text's ASCII form (every character above
// U+007F, a surrogate pair included, becomes one "?").
std::string requestHash(std::string_view text);

// Base64 of the text's UTF-8 bytes.
std::string textToBase64(std::string_view text);
// The decoded bytes read as UTF-8 (ill-formed sequences become U+FFFD);
// empty for text that is not strict Base64.
std::string base64ToText(std::string_view base64);

} // namespace server
