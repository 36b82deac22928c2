/*
 * Runs the sign-in as a polling coroutine and the account queries as single authorised GETs, all
 * on one HTTP client. signIn raises the shared generation and starts a routine that opens a
 * sign-in, hands the page address to the browser callback and then asks for the status until an
 * answer, a refusal or a run of failures ends it. The result passes through one finish step, which
 * stays silent once the generation has moved on. The queries do not look at the generation, so
 * abandoning a sign-in does not silence them.
 */
#include "platform/social/social_client.h"

#include "platform/http/http_client.h"

namespace platform::social {

// What a routine under way and the client share; a routine keeps it alive
// and checks the generation after every wait, so an abandoned sign-in (or
// one replaced by a newer one) ends without a word.
struct SocialClient::Shared {
    // Each routine keeps the number it was started with: one started at 1 goes quiet once a second
    // signIn makes this 2.
    std::uint64_t generation = 0;
    bool underway = false;
};

namespace {

constexpr const char* kUnreachable = "The Twitter service cannot be reached.";
constexpr const char* kRefused = "Twitter refused the sign-in.";
constexpr const char* kExpired = "The Twitter sign-in has ended. Please try again.";

// The tokens that parseSignInAnswer accepts hold no colon, so the one between the two halves is
// unambiguous: "abc" and "def" give "Token abc:def".
std::vector<std::string> authorization(const TokenPair& t) {
    return {"Authorization: Token " + t.token + ":" + t.secret};
}

// One authorised GET, read by `parse`.
template <class T, class Parse>
engine::Routine apiGet(platform::http::HttpClient& http, std::string url, TokenPair tokens, Parse parse,
                       std::function<void(const Answer<T>&)> done) {
    // The url and the tokens are by-value parameters, so the coroutine owns them across this wait;
    // the HTTP client is only referenced and must outlive the routine.
    auto reply = co_await http.get(url, authorization(tokens));
    Answer<T> a;
    if (!reply.ok) {
        a.error = kUnreachable;
    } else if (reply.status != 200) {
        a.error = reply.status == 401 ? "The Twitter sign-in is no longer valid." : kRefused;
    } else if (auto v = parse(reply.body)) {
        a.value = std::move(*v);
    } else {
        a.error = "Twitter answered something unreadable.";
    }
    if (done) done(a);
}

// Declared ahead so that signIn can start it. Settings and shared state come as shared_ptr copies,
// which keeps them valid when the client is destroyed during a wait.
engine::Routine signInRoutine(platform::http::HttpClient& http, std::shared_ptr<const ClientSettings> s,
                              std::shared_ptr<SocialClient::Shared> shared, std::uint64_t generation,
                              std::function<void(const std::string&)> openBrowser,
                              std::function<void(const SignInResult&)> done);

} // namespace

SocialClient::SocialClient(platform::http::HttpClient& http, ClientSettings settings,
                           std::function<void(const std::string& url)> openBrowser)
    : settings_(std::make_shared<const ClientSettings>(std::move(settings))),
      shared_(std::make_shared<Shared>()), http_(http), openBrowser_(std::move(openBrowser)) {}

SocialClient::~SocialClient() { abandonSignIn(); }

// Only marks the routine as outdated; it ends itself at the check after its current wait. With no
// sign-in under way the number just moves on.
void SocialClient::abandonSignIn() {
    ++shared_->generation;
    shared_->underway = false;
}

bool SocialClient::signInUnderway() const { return shared_->underway; }

engine::Routine SocialClient::signIn(std::function<void(const SignInResult&)> done) {
    abandonSignIn();
    // Set here and not in the routine, so signInUnderway is true as soon as signIn returns.
    shared_->underway = true;
    return signInRoutine(http_, settings_, shared_, shared_->generation, openBrowser_, std::move(done));
}

namespace {

engine::Routine signInRoutine(platform::http::HttpClient& http, std::shared_ptr<const ClientSettings> s,
                              std::shared_ptr<SocialClient::Shared> shared, std::uint64_t generation,
                              std::function<void(const std::string&)> openBrowser,
                              std::function<void(const SignInResult&)> done) {
    SignInResult result;
    auto current = [&] { return shared->generation == generation; };
    // The flag is cleared before done runs, so done may start another sign-in without this routine
    // clearing the new one's flag afterwards.
    auto finish = [&] {
        if (!current()) return;
        shared->underway = false;
        if (done) done(result);
    };
    if (s->base.empty()) {
        result.error = kUnreachable;
        finish();
        co_return;
    }
    const platform::http::Form form{{"consumer_key", s->consumerKey}};
    auto opened = co_await http.post(s->base + "api/signin", form);
    if (!current()) co_return;
    const auto start = opened.ok && opened.status == 200 ? parseSignInStart(opened.body) : std::nullopt;
    if (!start) {
        result.error = opened.ok ? kRefused : kUnreachable;
        finish();
        co_return;
    }
    if (openBrowser) openBrowser(start->url);
    // parseSignInStart lets the state hold only letters, digits, '-' and '_', so it can join the
    // path without escaping.
    const std::string statusUrl = s->base + "api/signin/" + start->state;
    int failures = 0;
    while (true) {
        co_await engine::WaitRealSeconds{s->pollSeconds};
        if (!current()) co_return;
        auto reply = co_await http.get(statusUrl);
        if (!current()) co_return;
        // With failuresAllowed at 5, five bad replies in a row are ridden out and the sixth ends
        // the sign-in. A reply with a status below 500 sets the count back to zero.
        if (!reply.ok || reply.status >= 500) {
            // The platform may be back a moment later; only a run of failures ends the sign-in.
            if (++failures > s->failuresAllowed) {
                result.error = kUnreachable;
                break;
            }
            continue;
        }
        failures = 0;
        if (reply.status == 404) {
            result.error = kExpired;
            break;
        }
        // A status other than 200 that gets this far, or a 200 with an unreadable body, ends the
        // sign-in at once; only failed exchanges and statuses from 500 up are retried.
        auto answer = reply.status == 200 ? parseSignInAnswer(reply.body) : std::nullopt;
        if (!answer) {
            result.error = kRefused;
            break;
        }
        if (answer->status == SignInStatus::Waiting) continue;
        if (answer->status == SignInStatus::Cancelled) {
            result.outcome = SignInResult::Outcome::Cancelled;
            result.error = "The Twitter sign-in was cancelled.";
            break;
        }
        result.outcome = SignInResult::Outcome::Done;
        result.user = std::move(answer->user);
        result.tokens = std::move(answer->tokens);
        result.friendIds = std::move(answer->friendIds);
        break;
    }
    finish();
}

} // namespace

engine::Routine SocialClient::verifyCredentials(TokenPair tokens,
                                                std::function<void(const Answer<User>&)> done) {
    return apiGet<User>(http_, settings_->base + "api/1.1/account/verify_credentials.json", std::move(tokens),
                        parseUser, std::move(done));
}

engine::Routine SocialClient::friendIds(TokenPair tokens,
                                        std::function<void(const Answer<std::vector<std::string>>&)> done) {
    return apiGet<std::vector<std::string>>(http_, settings_->base + "api/1.1/friends/ids.json",
                                            std::move(tokens), parseIds, std::move(done));
}

engine::Routine SocialClient::followerIds(TokenPair tokens,
                                          std::function<void(const Answer<std::vector<std::string>>&)> done) {
    return apiGet<std::vector<std::string>>(http_, settings_->base + "api/1.1/followers/ids.json",
                                            std::move(tokens), parseIds, std::move(done));
}

} // namespace platform::social
