// The OTP service's two replies as the app reads them, with arbitrary
// bodies: not JSON, not objects, members missing or of other types, escapes
// that are malformed or decode to control characters, huge bodies.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/otp_replies.h"

namespace {
bool plain(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    if (auto s = server::readOtpSession(body)) {
        // What the panel shows and the browser opens holds no control character.
        if (!plain(s->sessionId) || !plain(s->reference) || !plain(s->link)) __builtin_trap();
    }
    if (auto n = server::readVerifiedNumber(body)) {
        if (n->size() < 4 || n->size() > 15) __builtin_trap();
        for (char c : *n)
            if (c < '0' || c > '9') __builtin_trap();
    }
    if (auto d = server::percentDecode(body)) {
        if (!plain(*d) || d->size() > body.size()) __builtin_trap();
    }
    return 0;
}
