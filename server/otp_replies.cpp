/*
 * Turns the service's reply bodies into checked values, or null as soon as one check fails. Both
 * readers take the same path: the size limit, a parse that does not throw, the needed members as
 * strings without control characters, and then a test of their own. No state is kept between
 * calls, and a caller never receives a partly filled result.
 */
#include "server/otp_replies.h"

#include <nlohmann/json.hpp>

namespace server {
namespace {

bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reply as an object, or null (too large, not JSON, not an object).
std::optional<nlohmann::json> object(std::string_view reply) {
    if (reply.size() > kMaxOtpReplyBytes) return std::nullopt;
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next test.
    auto j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

std::optional<std::string> member(const nlohmann::json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    std::string s = it->get<std::string>();
    if (hasControl(s)) return std::nullopt;
    return s;
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The bounds are tested before each digit is read, so an escape cut off by the end of the
        // text counts as malformed. "%41" gives 4 * 16 + 1 = 65, the letter "A".
        const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two digits, and the loop skips the "%". Decoded output is not looked at again:
        // "%2541" becomes "%41", not "A".
        i += 2;
    }
    if (hasControl(out)) return std::nullopt;
    return out;
}

std::optional<OtpSession> readOtpSession(std::string_view reply) {
    const auto j = object(reply);
    if (!j) return std::nullopt;
    auto id = member(*j, "SessionID");
    auto reference = member(*j, "UserSideRefNo");
    auto link = member(*j, "WhatsAppLink");
    if (!id || !reference || !link) return std::nullopt;
    auto decoded = percentDecode(*link);
    if (!decoded) return std::nullopt;
    return OtpSession{std::move(*id), std::move(*reference), std::move(*decoded)};
}

std::optional<std::string> readVerifiedNumber(std::string_view reply) {
    const auto j = object(reply);
    if (!j) return std::nullopt;
    auto number = member(*j, "MSISDN");
    if (!number) return std::nullopt;
    std::string_view digits = *number;
    // The sign does not count towards the length: "+1234" gives "1234" and passes, "+123" is too
    // short.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.size() < 4 || digits.size() > 15) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    return std::string(digits);
}

} // namespace server
