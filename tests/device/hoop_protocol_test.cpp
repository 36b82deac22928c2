/*
 * Checks the text layer of the hoop link as plain function calls: matching UUIDs and names,
 * building command texts, finding event texts in received bytes and preparing those bytes for the
 * log. FindEventText picks one event text out of a value and EventForText turns exactly that text
 * into a ShotEvent, so their expectations belong together. The table-driven tests mostly stream
 * the input into the failure message, so a failing row names itself.
 */
#include "device/hoop_protocol.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(HoopProtocol, UuidComparisonExpandsShortFormsAndIgnoresCase) {
    const std::string service = hoop::ToUpper(hoop::kServiceUUID);
    struct Case {
        std::string reported;
        std::string ours;
        bool equal;
    } cases[] = {
        {"fee9", service, true},
        {"FEE9", service, true},
        {"FeE9", std::string(hoop::kServiceUUID), true},
        {"0000FEE9-0000-1000-8000-00805F9B34FB", service, true},
        {"fee9", "FEE9", true},
        {"fee8", service, false},
        {"0fee9", service, false}, // not 4 characters: no expansion
        {"D44BC439-abfd-45A2-b575-925416129600", hoop::ToUpper(hoop::kWriteCharacteristic), true},
        {"d44bc439-ABFD-45a2-B575-925416129601", hoop::ToUpper(hoop::kWriteCharacteristic), false},
        {"", service, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hoop::IsEqual(c.reported, c.ours), c.equal) << c.reported;
    // Four characters are set into the Bluetooth base UUID, with 2a00 filling the second half of
    // the first group. Five characters come back unchanged, which is why 0fee9 above cannot match.
    EXPECT_EQ(hoop::FullUUID("2a00"), "00002a00-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(hoop::FullUUID("12345"), "12345");
}

TEST(HoopProtocol, HoopNameIsACaseSensitiveSubstring) {
    struct Case {
        const char* name;
        bool hoop;
    } cases[] = {{"Zizir", true},  {"Zizir-Hoop 01", true}, {"My Zizir", true}, {"ZIZIR", false},
                 {"zizir", false}, {"Ziz ir", false},       {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(hoop::IsHoopName(c.name, hoop::kDeviceName), c.hoop) << c.name;
}

TEST(HoopProtocol, CommandTexts) {
    EXPECT_EQ(hoop::ClearCommand(), "$END?");
    EXPECT_EQ(hoop::TimeCommand(0), "$TIM,0?");
    EXPECT_EQ(hoop::TimeCommand(88), "$TIM,88?");
    EXPECT_EQ(hoop::ScoreCommand(1, 40), "$SCO,1,40?");
    EXPECT_EQ(hoop::ScoreCommand(2, 107), "$SCO,2,107?");
    EXPECT_EQ(hoop::SoundCommand(3), "$AUD,3?");
    // The same text as a time of 23 would give, so the two cannot be told apart once sent.
    EXPECT_EQ(hoop::LedTestCommand(), "$TIM,23?");
    // The dollar sign matters: SendBuffer::Add refuses texts without it.
    EXPECT_EQ(hoop::DummyCommand(), "$?");
}

// One value yields at most one event. The rows rank #SH2! over #SH1! over #SHO,2! over #SHO,1!,
// wherever each stands in the value.
TEST(HoopProtocol, EventSearchOrderDecidesNotPositionInValue) {
    struct Case {
        std::string value;
        std::string found;
    } cases[] = {
        {"#SHO,2!", "#SHO,2!"},
        {"#SH1!#SHO,2!", "#SH1!"}, // the later entry of the search order wins
        {"#SHO,2!#SH1!", "#SH1!"},
        {"#SHO,2!#SHO,1!", "#SHO,2!"},
        {"#SH2!#SH1!#SHO,1!", "#SH2!"},
        {"noise#SHO,1!noise", "#SHO,1!"},
        {"\0\xFF#SHO,2!\x80"s, "#SHO,2!"},
        {"#SHO,2", ""},
        {"#SHO,3!", ""},
        {"#sho,2!", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hoop::FindEventText(c.value), c.found) << c.value;
}

// Nothing is trimmed here, so a trailing space or a leading x already gives None. Callers need the
// text as FindEventText cuts it out.
TEST(HoopProtocol, EventForTextNeedsTheExactText) {
    EXPECT_EQ(hoop::EventForText("#SHO,1!"), hoop::ShotEvent::Shot1Hit);
    EXPECT_EQ(hoop::EventForText("#SHO,2!"), hoop::ShotEvent::Shot2Hit);
    EXPECT_EQ(hoop::EventForText("#SH1!"), hoop::ShotEvent::Shot1Vib);
    EXPECT_EQ(hoop::EventForText("#SH2!"), hoop::ShotEvent::Shot2Vib);
    for (const char* other : {"", "none", "#SHO,2! ", "x#SH2!"})
        EXPECT_EQ(hoop::EventForText(other), hoop::ShotEvent::None) << other;
}

TEST(HoopProtocol, DecodingReplacesBadSequencesAndKeepsEveryAsciiByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"#SHO,2!", "#SHO,2!"},
        {"\xE2#SHO,2!", fffd + "#SHO,2!"},                                // truncated sequence before ASCII
        {"\xC0\xAF#SH1!", fffd + fffd + "#SH1!"},                         // overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},                             // encoded surrogate
        {"caf\xC3\xA9 \xF0\x9F\x8F\x80", "caf\xC3\xA9 \xF0\x9F\x8F\x80"}, // valid multi-byte kept
        {"\xF0\x9F\x8F", fffd},                                           // cut at the end: one replacement
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hoop::DecodeUtf8(c.bytes), c.text);
        // Event texts are pure ASCII, so replacing broken bytes around them must not change which
        // one is found.
        EXPECT_EQ(hoop::FindEventText(hoop::DecodeUtf8(c.bytes)), hoop::FindEventText(c.bytes));
    }
}

TEST(HoopProtocol, LogSafeEscapesControlBytesAndCutsLongValues) {
    EXPECT_EQ(hoop::LogSafe("#SHO,2!\r\n"), "#SHO,2!\\x0D\\x0A");
    EXPECT_EQ(hoop::LogSafe("\0\x7F"s), "\\x00\\x7F");
    const std::string longValue(1000, 'a');
    // The limit counts the bytes kept; the suffix comes on top and gives the full length.
    EXPECT_EQ(hoop::LogSafe(longValue, 10), "aaaaaaaaaa... (1000 bytes)");
    // A cut never splits a character.
    EXPECT_EQ(hoop::LogSafe("ab\xC3\xA9", 3), "ab... (4 bytes)");
}

} // namespace
