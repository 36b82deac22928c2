// Feeds arbitrary bytes to the social client's reply readers: the opened
// sign-in, its status, a user record and an id list. Besides not crashing:
// whatever is taken has the shape the glue relies on (digit-only ids, at
// most kMaxIds of them, a web address for the page, token texts without a
// line break that could end an HTTP header).
#include "platform/social/social_wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void checkId(const std::string& id) {
    if (id.empty() || id.size() > 19 || id.find_first_not_of("0123456789") != std::string::npos) std::abort();
}
void checkIds(const std::vector<std::string>& ids) {
    if (ids.size() > platform::social::kMaxIds) std::abort();
    for (const auto& id : ids)
        checkId(id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::social;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto s = parseSignInStart(text))
        if (s->url.rfind("http", 0) != 0 || s->state.empty()) std::abort();
    if (auto a = parseSignInAnswer(text); a && a->status == SignInStatus::Done) {
        checkId(a->user.id);
        checkIds(a->friendIds);
        if (a->tokens.token.find_first_of("\r\n: ") != std::string::npos ||
            a->tokens.secret.find_first_of("\r\n: ") != std::string::npos)
            std::abort();
    }
    if (auto u = parseUser(text)) checkId(u->id);
    if (auto ids = parseIds(text)) checkIds(*ids);
    return 0;
}
