// The request hash and the Base64 text fields of the web server protocol.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace server {

// Lower-case hex SHA-256 of the text's ASCII form (every character above
// U+007F, a surrogate pair included, becomes one "?").
std::string requestHash(std::string_view text);

// The same hash of the pieces joined, written into `out`; `ascii` holds the
// joined ASCII form on the way. Both are buffers the caller keeps, so once
// they are large enough no allocation happens. `out` is empty only if the
// crypto library fails.
void requestHashInto(std::initializer_list<std::string_view> pieces, std::string& ascii, std::string& out);

// Base64 of the text's UTF-8 bytes.
std::string textToBase64(std::string_view text);
// The decoded bytes read as UTF-8 (ill-formed sequences become U+FFFD);
// empty for text that is not strict Base64.
std::string base64ToText(std::string_view base64);

} // namespace server
