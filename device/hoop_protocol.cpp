#include "device/hoop_protocol.h"

#include <algorithm>
#include <array>

namespace hoop {

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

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
    std::string_view found;
    for (std::string_view event : kOrder)
        if (value.find(event) != std::string_view::npos) found = event;
    return found;
}

ShotEvent EventForText(std::string_view text) {
    if (text == kEventShot1Hit) return ShotEvent::Shot1Hit;
    if (text == kEventShot2Hit) return ShotEvent::Shot2Hit;
    if (text == kEventShot1Vib) return ShotEvent::Shot1Vib;
    if (text == kEventShot2Vib) return ShotEvent::Shot2Vib;
    return ShotEvent::None;
}

namespace {

// At `i`: the length of a well-formed UTF-8 sequence (ok true), or of the
// maximal ill-formed subsequence (ok false), which is at least one byte.
size_t sequenceLength(std::string_view s, size_t i, bool& ok) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    ok = true;
    if (b0 < 0x80) return 1;
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF)
        len = 2;
    else if (b0 == 0xE0)
        len = 3, lo = 0xA0;
    else if (b0 >= 0xE1 && b0 <= 0xEC)
        len = 3;
    else if (b0 == 0xED)
        len = 3, hi = 0x9F;
    else if (b0 >= 0xEE && b0 <= 0xEF)
        len = 3;
    else if (b0 == 0xF0)
        len = 4, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3)
        len = 4;
    else if (b0 == 0xF4)
        len = 4, hi = 0x8F;
    ok = len > 0;
    if (!ok) return 1;
    size_t k = 1;
    for (; k < len && i + k < s.size(); ++k) {
        const unsigned char b = byte(i + k);
        const bool fits = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!fits) break;
    }
    ok = k == len;
    return k;
}

} // namespace

std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        bool ok = false;
        const size_t len = sequenceLength(bytes, i, ok);
        if (ok)
            out.append(bytes.substr(i, len));
        else
            out += "\xEF\xBF\xBD";
        i += len;
    }
    return out;
}

std::string LogSafe(std::string_view text, size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    size_t shown = std::min(text.size(), maxBytes);
    // Never cut a UTF-8 sequence in half.
    while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    out.reserve(shown + 16);
    for (size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool AllZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

} // namespace hoop
