// Reading UTF-8 one code point at a time, strictly: only the well-formed byte
// sequences of the Unicode table count (no overlong form, no encoded
// surrogate, nothing above U+10FFFF, no sequence cut short). Every reader of
// UTF-8 in the app, its platform layers and its peers goes through
// decodeUtf8, so they all agree on what is valid and how long a bad run is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

struct Utf8Sequence {
    char32_t codePoint = kReplacementCharacter; // U+FFFD when not valid
    // Bytes read: the whole sequence, or when not valid its maximal
    // ill-formed subsequence; at least 1.
    std::size_t length = 1;
    bool valid = false;
};

// The sequence that starts at byte `pos` of `text`; `pos` must be inside it.
// An invalid one reads as U+FFFD and covers its maximal ill-formed
// subsequence: a lead byte with the continuation bytes that fit after it, or
// a lone byte that can start nothing.
constexpr Utf8Sequence decodeUtf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t need = 0;           // continuation bytes after the lead
    unsigned char secondLow = 0x80; // the allowed range of the first one
    unsigned char secondHigh = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;  // no overlong forms
        if (lead == 0xED) secondHigh = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;  // no overlong forms
        if (lead == 0xF4) secondHigh = 0x8F; // nothing above U+10FFFF
    } else {
        return {};
    }

    std::size_t i = pos + 1;
    for (std::size_t k = 0; k < need; ++k, ++i) {
        if (i >= text.size()) return {kReplacementCharacter, i - pos, false};
        const unsigned char c = byte(i);
        const unsigned char low = k == 0 ? secondLow : 0x80;
        const unsigned char high = k == 0 ? secondHigh : 0xBF;
        if (c < low || c > high) return {kReplacementCharacter, i - pos, false};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, need + 1, true};
}

// Well-formed UTF-8 throughout (the empty text is).
bool isValidUtf8(std::string_view text);

// The text with each maximal ill-formed subsequence replaced by one U+FFFD;
// well-formed text comes back as it is.
std::string toValidUtf8(std::string_view text);

} // namespace platform::text
