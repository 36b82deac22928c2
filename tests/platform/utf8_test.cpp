#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::text::decodeUtf8;
using platform::text::isValidUtf8;
using platform::text::toValidUtf8;

const std::string kFffd = "\xEF\xBF\xBD";

// A plain encoder to check the decoder against: the shortest form of a
// scalar value.
std::string encode(char32_t cp) {
    std::string out;
    auto put = [&](unsigned v) { out += static_cast<char>(v); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return out;
}

bool isScalar(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

static_assert(decodeUtf8("\xE2\x82\xAC", 0).codePoint == 0x20AC);
static_assert(!decodeUtf8("\xC0\xAF", 0).valid);

TEST(Utf8, ReadsEachCodePointAndItsLengthAtTheBoundariesOfEveryForm) {
    struct Case {
        std::string bytes;
        char32_t codePoint;
        std::size_t length;
    } cases[] = {
        {std::string(1, '\0'), 0, 1},
        {"\x7F", 0x7F, 1},
        {"\xC2\x80", 0x80, 2},
        {"\xDF\xBF", 0x7FF, 2},
        {"\xE0\xA0\x80", 0x800, 3},
        {"\xED\x9F\xBF", 0xD7FF, 3}, // the last one before the surrogates
        {"\xEE\x80\x80", 0xE000, 3}, // the first one after them
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x90\x80\x80", 0x10000, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    };
    for (const auto& c : cases) {
        const auto s = decodeUtf8(c.bytes + "z", 0);
        EXPECT_TRUE(s.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(s.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
        EXPECT_EQ(s.length, c.length) << testing::PrintToString(c.bytes);
    }
    // Read from inside a text, not only from its start.
    const auto s = decodeUtf8("ab\xC3\xA9", 2);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.codePoint, 0xE9U);
}

TEST(Utf8, BadSequencesCoverTheirMaximalIllFormedPrefix) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"\x80", 1},             // a stray continuation byte
        {"\xBF", 1},             //
        {"\xC0\x80", 1},         // overlong two-byte forms can never start
        {"\xC1\xBF", 1},         //
        {"\xE0\x9F\xBF", 1},     // overlong three-byte form
        {"\xED\xA0\x80", 1},     // an encoded surrogate
        {"\xED\xBF\xBF", 1},     //
        {"\xF0\x8F\xBF\xBF", 1}, // overlong four-byte form
        {"\xF4\x90\x80\x80", 1}, // above U+10FFFF
        {"\xF5\x80\x80\x80", 1}, // no lead byte above F4
        {"\xFF", 1},             //
        {"\xC3", 1},             // cut short at the end of the text
        {"\xE2\x82", 2},         //
        {"\xF0\x9F\x8F", 3},     //
        {"\xE2"
         "A",
         1}, // cut short before an ASCII byte
        {"\xF0\x9F"
         "A",
         2},                         //
        {"\xF0\x9F\x8F\xC3\xA9", 3}, // cut short before another sequence
    };
    for (const auto& [bytes, length] : cases) {
        const auto s = decodeUtf8(bytes, 0);
        EXPECT_FALSE(s.valid) << testing::PrintToString(bytes);
        EXPECT_EQ(s.codePoint, 0xFFFDU) << testing::PrintToString(bytes);
        EXPECT_EQ(s.length, length) << testing::PrintToString(bytes);
        EXPECT_FALSE(isValidUtf8(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(Utf8, EveryScalarValueRoundTripsAndNothingElseIsValid) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (!isScalar(cp)) continue;
        const std::string bytes = encode(cp);
        const auto s = decodeUtf8(bytes, 0);
        ASSERT_TRUE(s.valid && s.codePoint == cp && s.length == bytes.size())
            << std::hex << static_cast<unsigned>(cp);
    }
    // Every two- and three-byte input: valid exactly when it is the shortest
    // form of the scalar value it reads as.
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned b1 = 0; b1 <= 0xFF; ++b1)
            for (unsigned b2 = 0; b2 <= (lead >= 0xE0 ? 0xFFu : 0u); ++b2) {
                std::string bytes{static_cast<char>(lead), static_cast<char>(b1)};
                if (lead >= 0xE0) bytes += static_cast<char>(b2);
                const auto s = decodeUtf8(bytes, 0);
                if (!s.valid) continue;
                ASSERT_TRUE(isScalar(s.codePoint)) << lead << ' ' << b1 << ' ' << b2;
                ASSERT_EQ(encode(s.codePoint), bytes.substr(0, s.length)) << lead << ' ' << b1 << ' ' << b2;
            }
}

TEST(Utf8, MakingTextValidReplacesEachBadRunOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"caf\xC3\xA9 \xF0\x9F\x8F\x80", "caf\xC3\xA9 \xF0\x9F\x8F\x80"},
        {"\xE2#SHO", kFffd + "#SHO"},
        {"\xC0\xAF", kFffd + kFffd},
        {"\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"a\xF0\x9F\x8F", "a" + kFffd},
        {"\xF0\x9F\x8F\xC3\xA9", kFffd + "\xC3\xA9"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(toValidUtf8(bytes), text) << testing::PrintToString(bytes);
        EXPECT_TRUE(isValidUtf8(text));
        EXPECT_EQ(isValidUtf8(bytes), bytes == text) << testing::PrintToString(bytes);
    }
}

} // namespace
