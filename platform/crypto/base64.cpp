/*
 * Converts bytes to Base64 text and back through a 24-bit group: three bytes in, four 6-bit digits
 * out, and the reverse. Decoding looks characters up in a table built at compile time from the
 * same alphabet that encoding uses, so the two directions cannot drift apart.
 */
#include "platform/crypto/base64.h"

#include <array>
#include <cstdint>

namespace platform::crypto {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeReverse() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    // Stops at 64 to leave out the literal's terminating NUL, which therefore stays at -1, the
    // mark for an invalid character.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kReverse = makeReverse();

} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        // Going through unsigned char keeps bytes of 0x80 and above from sign-extending into the
        // rest of the group.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        // "Man" gives 0x4D616E, whose 6-bit pieces 19, 22, 5 and 46 spell "TWFu".
        const std::uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte fills two digits, the second with four zero bits at its end: "M" becomes
        // "TQ==".
        const std::uint32_t n = at(i) << 16;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += kAlphabet[n >> 6 & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least 4 characters here, so looking at the second to last is in
    // range. At most two "=" count as padding; a third is looked up as data and rejected.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        const std::size_t dataChars = lastGroup ? 4 - padding : 4;
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t v = 0;
            if (k < dataChars) {
                v = kReverse[static_cast<unsigned char>(text[i + k])];
                if (v < 0) return std::nullopt; // includes a stray "=" inside the text
            }
            // Padding places shift in zeros, so the group's bytes sit at the same positions
            // whatever the padding.
            n = n << 6 | static_cast<std::uint32_t>(v);
        }
        out += static_cast<char>(n >> 16 & 0xFF);
        if (dataChars == 2) {
            // "TQ==" gives 0x4D0000 and passes; "TR==" gives 0x4D1000 and is refused, though its
            // first byte is the same.
            if ((n & 0xFFFF) != 0) return std::nullopt; // non-canonical trailing bits
            break;
        }
        out += static_cast<char>(n >> 8 & 0xFF);
        if (dataChars == 3) {
            if ((n & 0xFF) != 0) return std::nullopt;
            break;
        }
        out += static_cast<char>(n & 0xFF);
    }
    return out;
}

} // namespace platform::crypto
