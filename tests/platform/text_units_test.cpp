#include "platform/text/text_units.h"

#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::text::toAsciiWithQuestion;
using platform::text::unitLength;
using platform::text::unitPrefix;

const std::string kBall = "\xF0\x9F\x8F\x80"; // U+1F3C0, a surrogate pair in UTF-16
const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
    std::string text;
    std::size_t units;
    std::string ascii;
};

TEST(TextUnits, LengthAndAsciiFormCountUtf16Units) {
    const Case cases[] = {
        {"", 0, ""},
        {"Player 1", 8, "Player 1"},
        {"J\xC3\xBCrgen", 6, "J?rgen"},        // two-byte sequence
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2, "??"}, // three-byte sequences
        {"\xEF\xBF\xBF", 1, "?"},              // U+FFFF, the last one-unit code point
        {kBall, 2, "?"},                       // a surrogate pair is one character
        {"a" + kBall + "b" + kBall, 6, "a?b?"},
        {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
        {"\x7F", 1, "\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unitLength(c.text), c.units) << c.text;
        EXPECT_EQ(toAsciiWithQuestion(c.text), c.ascii) << c.text;
    }
}

TEST(TextUnits, InvalidUtf8CountsAsOneReplacementPerMaximalBadSequence) {
    const Case cases[] = {
        {"\x80", 1, "?"},                // stray continuation byte
        {"\xFF", 1, "?"},                // never valid
        {"\xC3", 1, "?"},                // cut short at the end
        {"\xE6\x97", 1, "?"},            // three-byte sequence cut after two
        {"\xF0\x9F\x8F", 1, "?"},        // four-byte sequence cut after three
        {"\xE6\x97x", 2, "?x"},          // cut short before an ASCII byte
        {"\xC0\xAF", 2, "??"},           // overlong "/": C0 can never start a sequence
        {"\xE0\x80\xAF", 3, "???"},      // overlong three-byte form
        {"\xED\xA0\x80", 3, "???"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", 4, "????"}, // above U+10FFFF
        {"a\x80" + kBall, 4, "a??"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unitLength(c.text), c.units) << testing::PrintToString(c.text);
        EXPECT_EQ(toAsciiWithQuestion(c.text), c.ascii) << testing::PrintToString(c.text);
        // The same reading gives the prefix: the whole text, made valid.
        EXPECT_EQ(unitLength(unitPrefix(c.text, c.units)), c.units) << testing::PrintToString(c.text);
    }
}

TEST(TextUnits, PrefixNeverSplitsASurrogatePair) {
    const std::string text = "a" + kBall + "b";
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {1, "a"}, {2, "a"}, {3, "a" + kBall}, {4, text}, {100, text},
    };
    for (const auto& [units, prefix] : cases)
        EXPECT_EQ(unitPrefix(text, units), prefix) << units;
    EXPECT_EQ(unitPrefix("\xE6\x97\xA5\xE6\x9C\xAC", 1), "\xE6\x97\xA5");
    EXPECT_EQ(unitPrefix(std::string("\x80") + "ab", 2), kFffd + "a");
    EXPECT_EQ(unitPrefix("ab\xE6\x97", 3), "ab" + kFffd);
}

TEST(TextUnits, EveryPrefixIsAStartOfTheNextOneAndWithinItsBudget) {
    const std::string text = "x" + kBall + kBall + "\xC3\xBC" + "\xE6\x97\xA5" + kBall + "z";
    const std::size_t total = unitLength(text);
    std::string previous;
    for (std::size_t n = 0; n <= total + 1; ++n) {
        const std::string prefix = unitPrefix(text, n);
        const std::size_t used = unitLength(prefix);
        EXPECT_LE(used, n);
        EXPECT_GE(used + 1, std::min(n, total)); // at most the one unit of a dropped pair is lost
        EXPECT_EQ(prefix.compare(0, previous.size(), previous), 0) << n;
        EXPECT_EQ(text.compare(0, prefix.size(), prefix), 0) << n;
        previous = prefix;
    }
    EXPECT_EQ(previous, text);
}

TEST(TextUnits, RequestHashIsTakenOverTheAsciiForm) {
    // A name with a non-ASCII letter and an emoji hashes like its "?" form.
    const std::string id = "J\xC3\xBCrgen" + kBall + "k3Y9q2Lm7";
    EXPECT_EQ(platform::crypto::sha256Hex(toAsciiWithQuestion(id)),
              platform::crypto::sha256Hex("J?rgen?k3Y9q2Lm7"));
}

} // namespace
