// The stand-in's WhatsApp page: what the link opens in the system browser.
// It asks for the number that sends the prepared message, then shows the
// service's answer with the reference number and the password. Every text
// put into the page is escaped.
#pragma once

#include <string>
#include <string_view>

namespace otp {

std::string htmlEscape(std::string_view text);

// The form that asks for the sending number; `error` is shown above it.
std::string numberPage(std::string_view sessionId, std::string_view message, std::string_view error = {});
// The service's answer on the phone.
std::string passwordPage(std::string_view number, std::string_view reference, std::string_view password);
// A request that cannot be sent (unknown, expired, closed).
std::string closedPage(std::string_view reason);

} // namespace otp
