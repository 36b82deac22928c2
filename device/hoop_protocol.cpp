/*
 * Builds the short text commands, which run from $ to ? with commas between their fields, and
 * interprets what comes back. A received value goes through FindEventText, which picks out a known
 * event text, and EventForText turns that text into a ShotEvent. Other helpers compare UUIDs in
 * short or full form, match advertised names and make bytes fit for a log. The functions keep no
 * state between calls.
 */
#include "device/hoop_protocol.h"

#include <algorithm>
#include <array>

#include "platform/text/hex.h"
#include "platform/text/utf8.h"

namespace hoop {

// Changes only ASCII a to z, whatever the locale; other bytes, UTF-8 ones included, pass through.
std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Four characters are placed into the Bluetooth base UUID: 180F becomes
// 0000180F-0000-1000-8000-00805f9b34fb. Any other length is returned unchanged.
std::string FullUUID(std::string_view uuid) {
    if (uuid.size() != 4) return std::string(uuid);
    std::string out = "0000";
    out += uuid;
    out += "-0000-1000-8000-00805f9b34fb";
    return out;
}

bool IsEqual(std::string_view uuid1, std::string_view uuid2) {
    return ToUpper(FullUUID(uuid1)) == ToUpper(FullUUID(uuid2));
}

// A case-sensitive substring test, so text around the name is allowed. An empty deviceName matches
// every advertised name.
bool IsHoopName(std::string_view advertisedName, std::string_view deviceName) {
    return advertisedName.find(deviceName) != std::string_view::npos;
}

std::string ClearCommand() { return "$END?"; }

std::string TimeCommand(int32_t seconds) { return "$TIM," + std::to_string(seconds) + "?"; }

std::string ScoreCommand(int32_t nType, int32_t value) {
    return "$SCO," + std::to_string(nType) + "," + std::to_string(value) + "?";
}

std::string SoundCommand(int32_t sound) { return "$AUD," + std::to_string(sound) + "?"; }

std::string LedTestCommand() { return "$TIM,23?"; }

std::string DummyCommand() { return "$?"; }

std::string_view FindEventText(std::string_view value) {
    static constexpr std::array<std::string_view, 4> kOrder = {kEventShot1Hit, kEventShot2Hit, kEventShot1Vib,
                                                               kEventShot2Vib};
    // Later entries of kOrder replace earlier ones, so with several events in one value the list
    // decides, not their position in the text. The result views the constant, not value, and is
    // empty when nothing matches.
    std::string_view found;
    for (std::string_view event : kOrder)
        if (value.find(event) != std::string_view::npos) found = event;
    return found;
}

// Needs the exact text, as FindEventText returns it; an empty result becomes None.
ShotEvent EventForText(std::string_view text) {
    if (text == kEventShot1Hit) return ShotEvent::Shot1Hit;
    if (text == kEventShot2Hit) return ShotEvent::Shot2Hit;
    if (text == kEventShot1Vib) return ShotEvent::Shot1Vib;
    if (text == kEventShot2Vib) return ShotEvent::Shot2Vib;
    return ShotEvent::None;
}

std::string DecodeUtf8(std::string_view bytes) { return platform::text::toValidUtf8(bytes); }

std::string LogSafe(std::string_view text, size_t maxBytes) {
    std::string out;
    // maxBytes limits the input bytes shown, not the output, since an escaped byte takes four
    // characters. With a limit of 2, the three bytes of "aé" are cut back to 1 and give "a... (3
    // bytes)".
    size_t shown = std::min(text.size(), maxBytes);
    // Never cut a UTF-8 sequence in half.
    while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    out.reserve(shown + 16);
    for (size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            platform::text::appendHexByte(out, c, platform::text::HexCase::Upper);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// Also true for empty input.
bool AllZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

} // namespace hoop
