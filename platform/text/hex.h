// Hexadecimal digits: writing bytes as two digits each and reading digits
// back. Every hex encoder and decoder in the app, its platform layers and its
// peers uses these, so upper and lower case are a choice at the call, not a
// copy of the table.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform::text {

enum class HexCase { Lower, Upper };

// The digit of `value` (0 to 15).
constexpr char hexDigit(unsigned value, HexCase letters = HexCase::Lower) {
    constexpr const char* kLower = "0123456789abcdef";
    constexpr const char* kUpper = "0123456789ABCDEF";
    return (letters == HexCase::Lower ? kLower : kUpper)[value & 0x0F];
}

// The value of one digit in either case; -1 for any other character.
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte that two digits spell (0 to 255); -1 unless both are digits.
constexpr int hexByteValue(char high, char low) {
    const int h = hexValue(high);
    const int l = hexValue(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// Appends the byte as two digits, the high one first.
inline void appendHexByte(std::string& out, unsigned char byte, HexCase letters = HexCase::Lower) {
    out += hexDigit(byte >> 4, letters);
    out += hexDigit(byte, letters);
}

// The bytes as digits, two a byte.
inline std::string hexEncode(std::span<const unsigned char> bytes, HexCase letters = HexCase::Lower) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes)
        appendHexByte(out, b, letters);
    return out;
}

} // namespace platform::text
