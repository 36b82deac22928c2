// The app's client of the social platform (the hoop-social stand-in, or a
// service that speaks its API): the sign-in, which opens the platform's page
// in the system browser where the user picks an account and is then polled
// until the user is done; the signed-in user's record, friend ids and
// follower ids, asked with the access token pair the sign-in handed out.
// Every call is a routine on the app's HTTP client, so it runs on the main
// thread and its answer arrives in a later frame; nothing blocks a frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "platform/social/social_wire.h"

namespace platform::http {
class HttpClient;
}

namespace platform::social {

struct ClientSettings {
    std::string base;         // the platform's root, "http://127.0.0.1:PORT/"; empty: no platform
    std::string consumerKey;  // the app's credentials with the platform
    double pollSeconds = 0.5; // between two looks at a sign-in under way
    int failuresAllowed = 5;  // exchanges in a row that may fail while polling
};

// How a sign-in ended. `error` is a text for the player when it failed.
struct SignInResult {
    enum class Outcome { Done, Cancelled, Failed } outcome = Outcome::Failed;
    User user;
    TokenPair tokens;
    std::vector<std::string> friendIds;
    std::string error;
};

template <class T> struct Answer {
    std::optional<T> value; // nothing when it failed
    std::string error;
};

class SocialClient {
public:
    // `openBrowser` shows the sign-in page (the app's "open a web address").
    SocialClient(platform::http::HttpClient& http, ClientSettings settings,
                 std::function<void(const std::string& url)> openBrowser);
    ~SocialClient();
    SocialClient(const SocialClient&) = delete;
    SocialClient& operator=(const SocialClient&) = delete;

    const ClientSettings& settings() const { return *settings_; }

    // Opens a sign-in and waits for the user's choice; `done` runs once,
    // unless the sign-in is abandoned first. A newer sign-in abandons the
    // one under way.
    engine::Routine signIn(std::function<void(const SignInResult&)> done);
    void abandonSignIn();
    bool signInUnderway() const;

    engine::Routine verifyCredentials(TokenPair tokens, std::function<void(const Answer<User>&)> done);
    engine::Routine friendIds(TokenPair tokens,
                              std::function<void(const Answer<std::vector<std::string>>&)> done);
    engine::Routine followerIds(TokenPair tokens,
                                std::function<void(const Answer<std::vector<std::string>>&)> done);

    struct Shared; // what the client and its routines under way share

private:
    std::shared_ptr<const ClientSettings> settings_;
    std::shared_ptr<Shared> shared_;
    platform::http::HttpClient& http_;
    std::function<void(const std::string&)> openBrowser_;
};

} // namespace platform::social
