/*
 * Checks that hex digits and bytes are written in either case and read back to the same values,
 * with -1 for anything else.
 */
#include "platform/text/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace platform::text;

TEST(Hex, EncodesBytesInEitherCase) {
    const std::array<unsigned char, 5> bytes{0x00, 0x09, 0xAB, 0xF0, 0xFF};
    EXPECT_EQ(hexEncode(bytes), "0009abf0ff");
    EXPECT_EQ(hexEncode(bytes, HexCase::Upper), "0009ABF0FF");
    EXPECT_EQ(hexEncode({}), "");
    std::string out = "\\x";
    appendHexByte(out, 0x7F, HexCase::Upper);
    EXPECT_EQ(out, "\\x7F");
}

TEST(Hex, ReadsDigitsOfEitherCaseAndNothingElse) {
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(hexValue(hexDigit(v)), v);
        EXPECT_EQ(hexValue(hexDigit(v, HexCase::Upper)), v);
    }
    // Most of these sit right beside a valid range, such as '/' and ':' around the decimal digits.
    // '\xFF' is negative where char is signed.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xFF'})
        EXPECT_EQ(hexValue(c), -1) << static_cast<int>(c);
    for (int b = 0; b < 256; ++b) {
        std::string two;
        // Odd bytes are written in upper case and even ones in lower.
        appendHexByte(two, static_cast<unsigned char>(b), b % 2 ? HexCase::Upper : HexCase::Lower);
        EXPECT_EQ(hexByteValue(two[0], two[1]), b);
    }
    EXPECT_EQ(hexByteValue('f', 'x'), -1);
    EXPECT_EQ(hexByteValue('x', 'f'), -1);
}

} // namespace
