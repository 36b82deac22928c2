/*
 * Pins down number and text conversions that must give the same result on every machine. A refused
 * parse yields an empty optional, so comparing it with a plain value fails by itself and the
 * tables need no separate has-value check. Floats are checked one way at a time and then through a
 * write, read, write cycle. The C locale is the one piece of process-wide state touched: the last
 * test changes it and puts "C" back before checking its results.
 */
#include "platform/text/invariant_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace platform::text;

TEST(InvariantNumber, ParsesIntegersStrictly) {
    // Leading zeros and a signed zero are accepted. The lowest value is spelled as a subtraction
    // because 2147483648, which the minus would apply to, does not fit in 32 bits.
    const std::pair<const char*, std::int32_t> good[] = {
        {"0", 0},
        {"-0", 0},
        {"17", 17},
        {"-99", -99},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& [text, value] : good)
        EXPECT_EQ(parseIntStrict(text), value) << text;

    // The whole text must be the number, so spaces, a plus sign or a trailing newline refuse it.
    // Both 32-bit limits are tried one step too far, and twenty nines overflow 64 bits as well.
    const char* bad[] = {"",
                         "-",
                         "+1",
                         " 1",
                         "1 ",
                         "1\n",
                         "1.0",
                         "1,000",
                         "1e3",
                         "0x10",
                         "--1",
                         "- 1",
                         "2147483648",
                         "-2147483649",
                         "99999999999999999999",
                         "\xEF\xBC\x91" /* fullwidth 1 */};
    for (const char* text : bad)
        EXPECT_EQ(parseIntStrict(text), std::nullopt) << text;
}

TEST(InvariantNumber, ParsesInt64AcrossItsWholeRange) {
    EXPECT_EQ(parseInt64Strict("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parseInt64Strict("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parseInt64Strict("63871234567"), 63871234567);
    EXPECT_EQ(parseInt64Strict("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parseInt64Strict("+5"), std::nullopt);
    EXPECT_EQ(parseIntStrict("63871234567"), std::nullopt); // too big for 32 bits
}

TEST(InvariantNumber, FormatsIntegers) {
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(-99), "-99");
    EXPECT_EQ(formatInt(1234567), "1234567"); // no grouping
    // The magnitude of this value is one more than the largest int64, so formatting by negating
    // first would overflow.
    EXPECT_EQ(formatInt(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(InvariantNumber, ParsesFiniteDecimalFloatsOnly) {
    // Equality is exact: the parser must land on the same float as the compiler does for the
    // literal. Digits may be absent on one side of the point, but not on both.
    const std::pair<const char*, float> good[] = {
        {"7.5", 7.5f}, {"-0.25", -0.25f}, {"3600", 3600.f}, {"1E+07", 1e7f}, {"1.5e-6", 1.5e-6f},
        {"0.1", 0.1f}, {".5", 0.5f},      {"5.", 5.f},      {"1e3", 1000.f},
    };
    for (const auto& [text, value] : good)
        EXPECT_EQ(parseFloatInvariant(text), value) << text;

    // 1e39 is above the largest float, about 3.4e38, and is refused rather than turned into
    // infinity. The NaN and -Infinity that formatFloat7 writes are not read back either.
    const char* bad[] = {"",    "-",   ".",   "+1",        " 1",  "1 ",    "1,5",  "1.5.1", "e5",   "1e",
                         "1e+", "nan", "inf", "-Infinity", "NaN", "0x1p3", "1e39", "-1e39", "1_000"};
    for (const char* text : bad)
        EXPECT_EQ(parseFloatInvariant(text), std::nullopt) << text;
}

TEST(InvariantNumber, FormatsFloatsWithUpToSevenSignificantDigits) {
    // Plain notation runs from 0.00001 up to 9999999; outside that an exponent with at least two
    // digits is used. 12345678 has eight digits, so it rounds to 1.234568E+07. Negative zero loses
    // its sign.
    const std::pair<float, const char*> cases[] = {
        {7.5f, "7.5"},
        {3600.f, "3600"},
        {0.f, "0"},
        {-0.f, "0"},
        {0.1f, "0.1"},
        {0.01f, "0.01"}, // stored as 0.0099999998: rounding carries into a new digit
        {-2.5f, "-2.5"},
        {1.f / 3.f, "0.3333333"},
        {123456.7f, "123456.7"},
        {9999999.f, "9999999"},
        {1e7f, "1E+07"},
        {12345678.f, "1.234568E+07"},
        {99999992.f, "9.999999E+07"},
        {0.00001f, "0.00001"},
        {0.000123f, "0.000123"},
        {0.000001f, "1E-06"},
        {-1.5e-6f, "-1.5E-06"},
        {std::numeric_limits<float>::max(), "3.402823E+38"},
        {std::numeric_limits<float>::min(), "1.175494E-38"},
        {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatFloat7(value), text) << text;
}

// Written then read back, a value gives a float that writes the same text.
void expectStableRoundTrip(float value) {
    const std::string text = formatFloat7(value);
    const auto back = parseFloatInvariant(text);
    // Stops this helper before the empty optional is dereferenced; the caller's loop still goes on
    // to its next value.
    ASSERT_TRUE(back.has_value()) << text;
    // Texts are compared, not floats, since seven digits cannot identify every float: 16777216 is
    // written as 1.677722E+07, which reads back as 16777220 and is written the same way again.
    EXPECT_EQ(formatFloat7(*back), text);
}

TEST(InvariantNumber, FormattedFloatsReadBackToTheSameText) {
    const float table[] = {7.5f,
                           3600.f,
                           0.f,
                           0.1f,
                           0.01f,
                           1.f / 3.f,
                           2.f / 3.f,
                           123456.7f,
                           9999999.f,
                           1e7f,
                           12345678.f,
                           0.00001f,
                           0.000009999f,
                           1e-6f,
                           3.14159265f,
                           -273.15f,
                           16777217.f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min()};
    for (float v : table)
        expectStableRoundTrip(v);
    // A spread of bit patterns over the whole finite range, both signs.
    for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x3F01u) {
        // Bit patterns below 0x7F800000 are zero, the subnormals and the finite positives. The odd
        // step varies the low bits too, giving about 132,600 patterns.
        const float v = std::bit_cast<float>(bits);
        expectStableRoundTrip(v);
        expectStableRoundTrip(-v);
    }
}

TEST(InvariantNumber, IgnoresTheCLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : names) {
        // A failed call returns null and leaves the locale as it was, so skipping needs no
        // cleanup.
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
    const bool commaLocale = std::localeconv()->decimal_point[0] == ',';
    const std::string text = formatFloat7(1234.5f);
    const auto parsed = parseFloatInvariant("1234.5");
    const auto commaParsed = parseFloatInvariant("1234,5");
    const std::string big = formatInt(1234567);
    // Every result is already held in a local by now, so the checks below run with the locale
    // reset.
    std::setlocale(LC_ALL, "C");
    // Without a decimal comma in force, the results below would prove nothing.
    EXPECT_TRUE(commaLocale) << chosen;
    EXPECT_EQ(text, "1234.5");
    EXPECT_EQ(parsed, 1234.5f);
    EXPECT_EQ(commaParsed, std::nullopt);
    EXPECT_EQ(big, "1234567");
}

} // namespace
