// The one-time-password service's JSON replies as the app reads them, and
// the decoding of the WhatsApp link it hands out. Engine-free; nlohmann/json
// stays in otp_replies.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// A reply larger than this is not read at all.
inline constexpr std::size_t kMaxOtpReplyBytes = 64 * 1024;

struct OtpSession {
    std::string sessionId;
    std::string reference; // "UserSideRefNo"
    std::string link;      // "WhatsAppLink" with its percent-escapes decoded
};

// "v1.7/auth_smart.php": a JSON object whose "SessionID", "UserSideRefNo" and
// "WhatsAppLink" are strings. Null for anything else, for control
// characters in any of them (also once the link is decoded) and for a link
// with a malformed escape.
std::optional<OtpSession> readOtpSession(std::string_view reply);

// "v1.7/enquiry_smart.php" after the reply showed "100": the object's
// string "MSISDN", when it is 4 to 15 digits (an optional leading "+" is
// dropped). Null for anything else.
std::optional<std::string> readVerifiedNumber(std::string_view reply);

// Decodes %XX escapes once ("+" stays); null for a malformed escape or a
// control character in the result.
std::optional<std::string> percentDecode(std::string_view text);

} // namespace server
