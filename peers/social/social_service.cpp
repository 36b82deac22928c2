/*
 * Carries a sign-in from opening to a usable token and answers the requests around it. openSignIn
 * queues a waiting entry under a random state; the page's forms or the headless calls mark it done
 * or cancelled; the next signInStatus reports that result, removes the entry and, if done, stores
 * a token pair. The api calls then look the account up through that pair. One mutex guards the
 * sign-ins, tokens and base address, while the account book stays unchanged after construction and
 * is read without it for pictures.
 */
#include "peers/social/social_service.h"

#include <openssl/rand.h>

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>

#include "peers/common/percent_decoding.h"
#include "platform/image/image_codec.h"

namespace social {

namespace {

using Json = nlohmann::json;

// Gives two digits for each random byte, high half first: 0xA7 becomes "a7", and 16 bytes give 32
// characters. The result is empty when RAND_bytes fails, which openSignIn turns into a 500.
std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) return {};
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// "a=1&b=2" (a query or a form body); nothing when an escape is bad or a name repeats.
std::optional<std::map<std::string, std::string>> pairs(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        // The last pair has no '&' after it, so it runs to the end of the text; pos then passes
        // the end and the loop stops.
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(pos, amp - pos);
        pos = amp + 1;
        // Stray separators are tolerated: "a=1&&b=2" gives the same two pairs as "a=1&b=2".
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        // Without '=', eq is npos and substr takes the whole piece, so "flag" becomes the name
        // "flag" with an empty value. Splitting before decoding lets an escaped "%3D" or "%26"
        // stay inside a name or value.
        auto name = peers::percentDecode(pair.substr(0, eq), peers::Plus::Space);
        auto value =
            peers::percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), peers::Plus::Space);
        // The size is tested before inserting, so 16 names are accepted and a 17th refuses the
        // whole text. Names are compared after decoding, so "a" and "%61" count as a repeat.
        if (!name || !value || name->empty() || out.count(*name) || out.size() >= 16) return std::nullopt;
        out[*name] = *value;
    }
    return out;
}

Reply json(int status, const Json& j) { return {status, "application/json", j.dump()}; }
Reply error(int status, const std::string& message) {
    return json(status, Json{{"errors", Json::array({Json{{"message", message}}})}});
}

// Both kinds of quote are escaped as well, so the result fits inside quoted attribute values and
// not just between tags.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Escapes the title but inserts inner as it is, because inner carries markup; callers must escape
// the values they put into it.
Reply page(int status, const std::string& title, const std::string& inner) {
    return {status, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) +
                "</title><style>body{font-family:sans-serif;max-width:32em;margin:2em auto}"
                "button{display:block;width:100%;margin:.4em "
                "0;padding:.6em;font-size:1.1em}</style></head><body><h1>" +
                escapeHtml(title) + "</h1>" + inner + "</body></html>"};
}

// Expects pictureColor in the "#RRGGBB" form: the pairs are read at offsets 1, 3 and 5, so
// "#3A7BD5" gives 58, 123 and 213. std::stoi throws if a pair doesn't start with a hex digit.
std::vector<uint8_t> picture(const Account& a) {
    auto hex = [&](size_t i) {
        return static_cast<uint8_t>(std::stoi(a.pictureColor.substr(i, 2), nullptr, 16));
    };
    const uint8_t r = hex(1), g = hex(3), b = hex(5);
    constexpr int kSize = 96;
    platform::image::Texture t{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Distances are taken from (48, 32), the centre of the head. The head is a disc of
            // radius 19, compared as squares (below 361) to avoid a root; the body is a block
            // below row 64, less than 32 pixels to either side of the middle.
            const int dx = x - kSize / 2, dy = y - kSize / 3;
            const bool head = dx * dx + dy * dy < (kSize / 5) * (kSize / 5);
            const bool body = y > kSize * 2 / 3 && std::abs(dx) < kSize / 3;
            // Rows follow one another from the top with four bytes to a pixel, so pixel (2, 1)
            // starts at (96 + 2) * 4 = 392.
            uint8_t* p = &t.rgba[(static_cast<size_t>(y) * kSize + x) * 4];
            const bool light = head || body;
            // The figure keeps a third of the channel's distance from white: 58 becomes 255 - 197
            // / 3 = 190. The background keeps the plain colour.
            p[0] = light ? static_cast<uint8_t>(255 - (255 - r) / 3) : r;
            p[1] = light ? static_cast<uint8_t>(255 - (255 - g) / 3) : g;
            p[2] = light ? static_cast<uint8_t>(255 - (255 - b) / 3) : b;
            p[3] = 255;
        }
    return platform::image::encodePng(t);
}

enum class SignInState { Waiting, Cancelled, Done };

// An entry starts as Waiting and moves once, to Done or Cancelled; accountId is filled in along
// with Done and is empty until then.
struct SignIn {
    std::string state;
    std::chrono::milliseconds opened{};
    SignInState status = SignInState::Waiting;
    std::string accountId;
};

struct TokenPair {
    std::string secret;
    std::string accountId;
};

} // namespace

// The helpers and request methods below take no lock themselves. Callers must hold m when touching
// signIns, tokens or base, and a method that locked m again would break, since std::mutex is not
// recursive.
struct Service::Impl {
    AccountBook book;
    std::shared_ptr<const peers::Clock> clock;
    ServiceLimits limits;
    std::mutex m;
    std::string base;
    std::deque<SignIn> signIns;              // oldest first
    std::map<std::string, TokenPair> tokens; // access token -> its secret and account

    Json user(const Account& a) const {
        return {{"id_str", a.id},
                {"screen_name", a.screenName},
                {"email", a.email},
                {"location", a.location},
                {"profile_image_url", base + "pictures/" + a.id + ".png"}};
    }

    void expire() {
        // Entries are appended with the current time, so the front one is the oldest and the loop
        // can stop at the first that is still fresh. This relies on a clock that doesn't run
        // backwards. An entry exactly signInLifetime old is kept.
        const auto now = clock->now();
        while (!signIns.empty() && now - signIns.front().opened > limits.signInLifetime)
            signIns.pop_front();
    }
    // The pointer leads into the deque, so it must not be used after an entry has been erased or
    // expired.
    SignIn* findSignIn(const std::string& state) {
        for (auto& s : signIns)
            if (s.state == state) return &s;
        return nullptr;
    }
    void eraseSignIn(const std::string& state) {
        for (auto it = signIns.begin(); it != signIns.end(); ++it)
            if (it->state == state) {
                signIns.erase(it);
                return;
            }
    }
    SignIn* newestWaiting() {
        // Walks from the back, where new entries are added, and passes over finished ones that
        // have not been collected yet.
        for (auto it = signIns.rbegin(); it != signIns.rend(); ++it)
            if (it->status == SignInState::Waiting) return &*it;
        return nullptr;
    }

    // The account of a valid "Token K:T", or null.
    const Account* authorised(const std::string& header) const {
        // Splits at the first colon: "Token 1001-ab:cd" looks up "1001-ab" and compares its secret
        // with "cd". The scheme word is matched exactly, including case and the single space.
        const std::string prefix = "Token ";
        if (header.rfind(prefix, 0) != 0) return nullptr;
        const std::string pair = header.substr(prefix.size());
        const size_t colon = pair.find(':');
        if (colon == std::string::npos) return nullptr;
        auto it = tokens.find(pair.substr(0, colon));
        if (it == tokens.end() || it->second.secret != pair.substr(colon + 1)) return nullptr;
        return book.find(it->second.accountId);
    }

    Reply handle(const Request& r);
    Reply openSignIn();
    Reply signInStatus(const std::string& state);
    Reply authorizePage(const std::map<std::string, std::string>& q);
    Reply choose(const std::map<std::string, std::string>& form, bool cancel);
    Reply api(const Request& r, const std::map<std::string, std::string>& q);
};

// Expiring first frees the places of old entries before the limit is checked. Finished entries
// that nobody has collected still count towards it.
Reply Service::Impl::openSignIn() {
    expire();
    if (signIns.size() >= limits.maxOpenSignIns) return error(503, "too many sign-ins in progress");
    SignIn s{randomHex(16), clock->now()};
    // An empty state would give the entry no usable key, so it is refused before being queued.
    if (s.state.empty()) return error(500, "no random bytes");
    signIns.push_back(s);
    return json(200, {{"state", s.state}, {"url", base + "oauth/authorize?state=" + s.state}});
}

// A waiting entry can be polled repeatedly, but a finished one is erased as it is reported, so
// asking again gives 404.
Reply Service::Impl::signInStatus(const std::string& state) {
    expire();
    SignIn* s = findSignIn(state);
    if (!s) return error(404, "no such sign-in");
    if (s->status == SignInState::Waiting) return json(200, {{"status", "waiting"}});
    if (s->status == SignInState::Cancelled) {
        eraseSignIn(state);
        return json(200, {{"status", "cancelled"}});
    }
    // No null check is needed: accountId was copied from an account found in this same book, which
    // doesn't change afterwards.
    const Account* a = book.find(s->accountId);
    const std::string token = a->id + "-" + randomHex(16);
    const std::string secret = randomHex(20);
    // Token pairs have no lifetime here; expire() removes sign-ins and leaves these in place.
    tokens[token] = {secret, a->id};
    Json friends = Json::array();
    for (const auto& id : book.friendsOf(a->id))
        friends.push_back(id);
    // This invalidates s, but a points into the book and can still be used for the reply.
    eraseSignIn(state);
    return json(200, {{"status", "done"},
                      {"user", user(*a)},
                      {"access_token", token},
                      {"access_token_secret", secret},
                      {"friend_ids", friends}});
}

Reply Service::Impl::authorizePage(const std::map<std::string, std::string>& q) {
    expire();
    auto it = q.find("state");
    SignIn* s = it == q.end() ? nullptr : findSignIn(it->second);
    // Finished sign-ins get the same answer as unknown ones, so a page reloaded after the choice
    // can't offer the accounts again.
    if (!s || s->status != SignInState::Waiting)
        return page(404, "Sign-in not found",
                    "<p>This sign-in has ended or expired. Start it again in the app.</p>");
    // The state travels in a hidden field of both forms, which is how choose() finds the entry
    // again.
    const std::string state = escapeHtml(s->state);
    std::string inner =
        "<p>Choose the test account to sign in with:</p><form method=\"post\" action=\"/oauth/choose\">"
        "<input type=\"hidden\" name=\"state\" value=\"" +
        state + "\">";
    // A browser submits the value of the button that was pressed, so the click itself supplies
    // "account" and no separate submit button is needed.
    for (const auto& a : book.all())
        inner += "<button name=\"account\" value=\"" + escapeHtml(a.id) + "\">@" + escapeHtml(a.screenName) +
                 " (" + escapeHtml(a.location) + ")</button>";
    inner += "</form><form method=\"post\" action=\"/oauth/cancel\"><input type=\"hidden\" name=\"state\" "
             "value=\"" +
             state + "\"><button>Cancel</button></form>";
    return page(200, "Sign in", inner);
}

// Serves both forms. It just records the outcome on the entry; the token is made later, when
// signInStatus is polled.
Reply Service::Impl::choose(const std::map<std::string, std::string>& form, bool cancel) {
    expire();
    auto st = form.find("state");
    SignIn* s = st == form.end() ? nullptr : findSignIn(st->second);
    if (!s || s->status != SignInState::Waiting)
        return page(404, "Sign-in not found", "<p>This sign-in has ended or expired.</p>");
    if (cancel) {
        s->status = SignInState::Cancelled;
        return page(200, "Cancelled", "<p>The sign-in was cancelled. You can return to the app.</p>");
    }
    auto acc = form.find("account");
    const Account* a = acc == form.end() ? nullptr : book.find(acc->second);
    // An unknown account leaves the entry waiting, so another choice can still be made with the
    // same state.
    if (!a) return page(400, "Unknown account", "<p>No such test account.</p>");
    s->status = SignInState::Done;
    s->accountId = a->id;
    return page(200, "Signed in",
                "<p>Signed in as @" + escapeHtml(a->screenName) + ". You can return to the app.</p>");
}

Reply Service::Impl::api(const Request& r, const std::map<std::string, std::string>& q) {
    // The token is checked before the method and path, so a request without a valid one gets 401
    // even for a call that doesn't exist.
    const Account* me = authorised(r.authorization);
    if (!me) return error(401, "Invalid or expired token.");
    if (r.method != "GET") return error(405, "method not allowed");
    // handle() has already matched the prefix, so the substr can't start beyond the end of the
    // path.
    const std::string what = r.path.substr(std::string("/api/1.1/").size());
    if (what == "account/verify_credentials.json") return json(200, user(*me));
    if (what == "friends/ids.json" || what == "followers/ids.json") {
        Json ids = Json::array();
        // Both names start with 'f', so the second letter decides: "fr" is friends and "fo" is
        // followers.
        for (const auto& id :
             what[0] == 'f' && what[1] == 'r' ? book.friendsOf(me->id) : book.followersOf(me->id))
            ids.push_back(id);
        return json(200, {{"ids", ids}});
    }
    if (what == "users/show.json") {
        auto id = q.find("user_id");
        const Account* a = id == q.end() ? nullptr : book.find(id->second);
        if (!a) return error(404, "User not found.");
        return json(200, user(*a));
    }
    return error(404, "no such call");
}

Reply Service::Impl::handle(const Request& r) {
    // The size is checked before anything is parsed; a body of exactly maxBodyBytes is accepted.
    if (r.body.size() > limits.maxBodyBytes) return error(413, "the body is too long");
    auto q = pairs(r.query);
    if (!q) return error(400, "bad query");
    if (r.path.rfind("/api/1.1/", 0) == 0) {
        // The api calls need the lock because they read tokens and, for user data, base.
        std::lock_guard lock(m);
        return api(r, *q);
    }
    if (r.path.rfind("/pictures/", 0) == 0 && r.method == "GET") {
        const std::string name = r.path.substr(10);
        // For "1001.png" the length is 8, so dot is 4 and the id is "1001". Requiring at least 5
        // characters keeps a bare ".png" from becoming an empty id.
        const size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
        if (name.size() < 5 || name.compare(dot, 4, ".png") != 0) return error(404, "no such picture");
        const Account* a = book.find(name.substr(0, dot));
        if (!a) return error(404, "no such picture");
        auto png = picture(*a);
        return {200, "image/png", std::string(png.begin(), png.end())};
    }
    // The public picture addresses the app's list rows use: Twitter's
    // "NAME/profile_image?size=normal" and Facebook's "ID/picture?type=square".
    if (r.method == "GET") {
        // Searching from 1 skips the leading slash: "/alice/profile_image" gives slash 6, who
        // "alice" and what "/profile_image".
        const size_t slash = r.path.find('/', 1);
        if (slash != std::string::npos && slash > 1) {
            const std::string who = r.path.substr(1, slash - 1);
            const std::string what = r.path.substr(slash);
            const Account* a = what == "/profile_image" ? book.findByName(who)
                               : what == "/picture"     ? book.find(who)
                                                        : nullptr;
            if (a) {
                auto png = picture(*a);
                return {200, "image/png", std::string(png.begin(), png.end())};
            }
            // Other paths of this shape must fall through: "/oauth/authorize" also splits into two
            // parts here and is handled further down.
            if (what == "/profile_image" || what == "/picture") return error(404, "no such picture");
        }
    }
    // Taken after the pictures, so drawing and encoding them doesn't hold up other requests. The
    // calls below run entirely under it.
    std::lock_guard lock(m);
    if (r.path == "/api/signin" && r.method == "POST") return openSignIn();
    if (r.path.rfind("/api/signin/", 0) == 0 && r.method == "GET") return signInStatus(r.path.substr(12));
    if (r.path == "/oauth/authorize" && r.method == "GET") return authorizePage(*q);
    if ((r.path == "/oauth/choose" || r.path == "/oauth/cancel") && r.method == "POST") {
        // A prefix test, so a type followed by parameters such as "; charset=UTF-8" is accepted
        // too.
        if (r.contentType.rfind("application/x-www-form-urlencoded", 0) != 0)
            return page(415, "Bad form", "<p>Expected a form.</p>");
        auto form = pairs(r.body);
        if (!form) return page(400, "Bad form", "<p>The form could not be read.</p>");
        return choose(*form, r.path == "/oauth/cancel");
    }
    return error(404, "not found");
}

Service::Service(AccountBook book, std::shared_ptr<const peers::Clock> clock, ServiceLimits limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->book = std::move(book);
    // A null clock selects the steady one, so passing a clock is optional and changes to the
    // system time don't affect expiry.
    impl_->clock = clock ? std::move(clock) : std::make_shared<peers::SteadyClock>();
    impl_->limits = limits;
}
Service::~Service() = default;

void Service::setPublicBase(std::string base) {
    std::lock_guard lock(impl_->m);
    // Must end in '/', because paths such as "pictures/" are appended directly. URLs already
    // handed out keep the old base.
    impl_->base = std::move(base);
}

Reply Service::handle(const Request& request) { return impl_->handle(request); }

// Does what choose() does, without a state or a page. The sign-in is looked up first, so NoSignIn
// is returned even if the name is unknown too; an unknown name leaves the entry waiting.
PickOutcome Service::pickForNewest(const std::string& screenName) {
    std::lock_guard lock(impl_->m);
    impl_->expire();
    SignIn* s = impl_->newestWaiting();
    if (!s) return PickOutcome::NoSignIn;
    const Account* a = impl_->book.findByName(screenName);
    if (!a) return PickOutcome::UnknownAccount;
    s->status = SignInState::Done;
    s->accountId = a->id;
    return PickOutcome::Done;
}

PickOutcome Service::cancelNewest() {
    std::lock_guard lock(impl_->m);
    impl_->expire();
    SignIn* s = impl_->newestWaiting();
    if (!s) return PickOutcome::NoSignIn;
    // As with the page's Cancel, the entry stays queued until signInStatus reports it or it
    // expires.
    s->status = SignInState::Cancelled;
    return PickOutcome::Done;
}

} // namespace social
