/*
 * Hashes request text to hex SHA-256, into a new string or the caller's reused buffers, and
 * converts text fields to and from Base64.
 */
#include "server/request_hash.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/sha256.h"
#include "platform/text/text_units.h"
#include "platform/text/utf8.h"

#include <span>

namespace server {

std::string requestHash(std::string_view text) {
    return platform::crypto::sha256Hex(platform::text::toAsciiWithQuestion(text));
}

void requestHashInto(std::initializer_list<std::string_view> pieces, std::string& ascii, std::string& out) {
    // No piece may view `ascii`: it is emptied before the pieces are read.
    ascii.clear();
    for (std::string_view piece : pieces)
        ascii += piece;
    // The ASCII form in place, as toAsciiWithQuestion gives it: every
    // sequence is at least one byte and becomes one, so writing never
    // overtakes reading.
    size_t write = 0;
    for (size_t read = 0; read < ascii.size();) {
        const platform::text::Utf8Sequence d = platform::text::decodeUtf8(ascii, read);
        ascii[write++] = d.codePoint < 0x80 ? static_cast<char>(d.codePoint) : '?';
        read += d.length;
    }
    // For "aéb", four bytes were read and three written ("a?b"); the cut drops the stale fourth.
    ascii.resize(write);
    // Sized first, since the fixed-extent span below needs exactly this many characters.
    out.resize(platform::crypto::kSha256HexDigits);
    if (!platform::crypto::sha256HexInto(
            ascii, std::span<char, platform::crypto::kSha256HexDigits>(out.data(), out.size())))
        out.clear();
}

std::string textToBase64(std::string_view text) { return platform::crypto::base64Encode(text); }

std::string base64ToText(std::string_view base64) {
    auto bytes = platform::crypto::base64Decode(base64);
    // Failed decoding and an empty field both give empty text, so callers cannot tell them apart.
    if (!bytes) return {};
    return platform::text::toValidUtf8(*bytes);
}

} // namespace server
