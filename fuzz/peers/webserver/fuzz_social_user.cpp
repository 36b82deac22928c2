// Feeds arbitrary bytes to the web server's reader of the social platform's
// user record (the answer to a Twitter logon's credential check). Besides
// not crashing: a record that is taken has a digit-only id and a screen
// name of letters, digits and "_" (they become an account link and a user
// name).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "peers/webserver/social_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (const auto u = webserver::readSocialUser(body)) {
        if (u->id.empty() || u->id.size() > 19 || u->id.find_first_not_of("0123456789") != std::string::npos)
            std::abort();
        if (u->screenName.empty() || u->screenName.size() > 15 ||
            u->screenName.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
            std::abort();
        for (const std::string* t : {&u->email, &u->location, &u->profileImageUrl})
            for (unsigned char c : *t)
                if (c < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
