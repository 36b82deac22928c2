// The OTP service's server-to-server check reply as the web server reads it:
// only a full confirmation of the asked number counts, whatever arrives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "peers/webserver/number_verifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    const bool confirmed = webserver::readVerifiedReply(body, "60123456789");
    // A confirmation names the number asked for.
    if (confirmed && body.find("60123456789") == std::string_view::npos) __builtin_trap();
    (void)webserver::readVerifiedReply(body, "");
    return 0;
}
