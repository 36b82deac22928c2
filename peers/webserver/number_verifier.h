// Whether the one-time-password service verified a mobile number a moment
// ago. The number logon accepts a number only on this confirmation: the
// request hash alone proves nothing, as every copy of the app holds the key.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace webserver {

// How recent a verification must be for a logon.
inline constexpr std::chrono::seconds kVerifiedWindow{300};

class NumberVerifier {
public:
    virtual ~NumberVerifier() = default;
    // True only when the service answered that it verified `msisdn` (digits
    // only) within kVerifiedWindow; false for every other answer or none.
    virtual bool recentlyVerified(std::string_view msisdn) const = 0;
};

// Asks the service's server-to-server check ("check/verified" under
// `serviceBase`, "http://HOST:PORT/") with `secret`, within a few seconds.
// Null when either is empty: then no number is ever accepted.
std::unique_ptr<NumberVerifier> makeOtpCheckClient(std::string serviceBase, std::string secret);

// The check's JSON reply read strictly: true only for an object with
// "verified" true, "msisdn" equal to `msisdn` and "secondsAgo" a whole
// number from 0 to below kVerifiedWindow.
bool readVerifiedReply(std::string_view body, std::string_view msisdn);

} // namespace webserver
