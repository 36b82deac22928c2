// Text lengths and cuts counted in UTF-16 code units.
//
// Texts are UTF-8 std::string, but every length, index or cut the app states
// in "units" counts UTF-16 code units: a code point up to U+FFFF is one unit,
// one above it (a surrogate pair) is two. All text-length rules of the app go
// through these helpers so they agree with each other.
//
// Invalid UTF-8 is read the same way everywhere: each maximal ill-formed
// subsequence (a stray continuation byte, a truncated sequence, an overlong
// form, an encoded surrogate, a value above U+10FFFF) stands for one U+FFFD,
// which is one unit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Number of UTF-16 code units the text would take.
std::size_t unitLength(std::string_view utf8);

// The longest start of the text that fits in `units` UTF-16 code units. A code
// point above U+FFFF that would be cut in half is left out whole. The result
// is valid UTF-8: invalid input sequences come out as U+FFFD.
std::string unitPrefix(std::string_view utf8, std::size_t units);

// The text as ASCII bytes, the form the request hash is taken of: every
// character below U+0080 stays as it is, every other character becomes one
// '?'. A code point above U+FFFF (a surrogate pair) is one character and so
// one '?'; an invalid UTF-8 sequence is one U+FFFD and so one '?'.
std::string toAsciiWithQuestion(std::string_view utf8);

} // namespace platform::text
