// What the social platform says about an access token pair. The Twitter
// logon and the Twitter picture helper act only on the platform's word: the
// request hash proves nothing about who signed in (every copy of the app
// holds the key), so the server asks the platform, server to server, whose
// token pair the request carries.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace webserver {

struct SocialUser {
    std::string id; // decimal digits
    std::string screenName;
    std::string email;
    std::string location;
    std::string profileImageUrl;
};

class SocialAccounts {
public:
    virtual ~SocialAccounts() = default;
    // The account the pair belongs to; nothing when the platform refuses the
    // pair, answers anything else or cannot be reached.
    virtual std::optional<SocialUser> verify(std::string_view accessToken,
                                             std::string_view tokenSecret) const = 0;
};

// Asks "api/1.1/account/verify_credentials.json" under `base`
// ("http://HOST:PORT/") within a few seconds. Null when `base` is empty:
// then no token pair is ever taken.
std::unique_ptr<SocialAccounts> makeSocialClient(std::string base);

// The platform's user record read strictly: an object whose "id_str" is 1
// to 19 decimal digits and whose "screen_name" is 1 to 15 letters, digits or
// "_"; "email", "location" and "profile_image_url" are texts of at most 256
// bytes without control characters (absent: empty). Nothing otherwise.
std::optional<SocialUser> readSocialUser(std::string_view body);

} // namespace webserver
