// Reading UTF-8 strictly: the well-formed sequences only, without overlong
// forms, encoded surrogates or anything above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace webserver {

// The length of the well-formed UTF-8 sequence that starts at byte `i` of
// `text` (which must be inside it), with its code point in `codePoint`; 0
// when the bytes there are not one.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint);

// Well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view text);

} // namespace webserver
