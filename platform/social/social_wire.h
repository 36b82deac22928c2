// The social platform's JSON replies as the app's social client reads them:
// the opened sign-in, its status (with the user record, the access token
// pair and the friend ids once the user picked an account), a user record
// and a list of ids. Pure functions fed straight from the network, so every
// input is untrusted: anything out of shape is refused whole, except single
// ids of a list, which are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::social {

struct User {
    std::string id; // 1 to 19 decimal digits
    std::string screenName;
    std::string email;
    std::string location;
    std::string profileImageUrl;
};

struct TokenPair {
    std::string token;
    std::string secret;
};

struct SignInStart {
    std::string state;
    std::string url; // the page the user picks an account on (http or https)
};

enum class SignInStatus { Waiting, Cancelled, Done };

struct SignInAnswer {
    SignInStatus status = SignInStatus::Waiting;
    // Done only:
    User user;
    TokenPair tokens;
    std::vector<std::string> friendIds;
};

// At most this many ids are read from one list; the rest are left out.
inline constexpr std::size_t kMaxIds = 10000;

// {"state":S,"url":U}
std::optional<SignInStart> parseSignInStart(std::string_view body);
// {"status":"waiting"|"cancelled"} or {"status":"done","user":USER,
// "access_token":K,"access_token_secret":T,"friend_ids":[...]}
std::optional<SignInAnswer> parseSignInAnswer(std::string_view body);
// {"id_str","screen_name","email","location","profile_image_url"}
std::optional<User> parseUser(std::string_view body);
// {"ids":[...]}: decimal ids as texts or whole numbers; others skipped.
std::optional<std::vector<std::string>> parseIds(std::string_view body);

} // namespace platform::social
