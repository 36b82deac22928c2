// A strict reader of "multipart/form-data" bodies (RFC 7578): the boundary
// from the content type, then each part's disposition (field name and file
// name) and content. Only what the picture upload needs; anything malformed
// is refused as a whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webserver {

struct MultipartPart {
    std::string name;         // the form field's name
    std::string fileName;     // empty unless the part is a file
    bool hasFileName = false; // a "filename" parameter was given (possibly empty)
    std::string_view content; // into the body
};

inline constexpr std::size_t kMaxMultipartParts = 8;

// The boundary parameter of a multipart/form-data content type, or empty.
std::string multipartBoundary(std::string_view contentType);

// The parts of `body`, or nullopt when the type is not multipart/form-data,
// the framing is broken, a part lacks a form-data disposition with a name,
// or there are more than kMaxMultipartParts parts.
std::optional<std::vector<MultipartPart>> parseMultipart(std::string_view contentType, std::string_view body);

} // namespace webserver
