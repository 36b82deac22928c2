// The client of the social platform's credential check (cpp-httplib and
// nlohmann/json stay in this file).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "peers/webserver/social_check.h"

namespace webserver {
namespace {

// The bytes are compared as unsigned char: where char is signed, the bytes of non-ASCII UTF-8 text
// would be negative and be taken for control characters.
bool plain(const std::string& s) {
    if (s.size() > 256) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Space, ":" and line breaks are outside this set, so a token can neither blur the ":" between the
// pair in the Authorization value nor start another header line.
bool tokenText(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

class SocialClient final : public SocialAccounts {
public:
    SocialClient(std::string origin, std::string path) : origin_(std::move(origin)), path_(std::move(path)) {}

    std::optional<SocialUser> verify(std::string_view token, std::string_view secret) const override {
        // Only what a pair can hold goes into the header line.
        if (!tokenText(token) || !tokenText(secret)) return std::nullopt;
        // Each call has a client of its own, so calls at the same time share nothing but the two
        // strings, which verify does not change. The request being served waits here, hence the
        // short timeouts.
        httplib::Client client(origin_);
        client.set_connection_timeout(std::chrono::seconds(2));
        client.set_read_timeout(std::chrono::seconds(3));
        client.set_write_timeout(std::chrono::seconds(3));
        const httplib::Headers headers = {
            {"Authorization", "Token " + std::string(token) + ":" + std::string(secret)}};
        // path_ ends with "/", as makeSocialClient sees to, so the literal has none in front:
        // "/prefix/" gives "/prefix/api/1.1/account/verify_credentials.json".
        auto res = client.Get(path_ + "api/1.1/account/verify_credentials.json", headers);
        if (!res || res->status != 200) return std::nullopt;
        return readSocialUser(res->body);
    }

private:
    std::string origin_; // "http://HOST:PORT"
    std::string path_;   // "/prefix/"
};

} // namespace

std::optional<SocialUser> readSocialUser(std::string_view body) {
    if (body.size() > 8192) return std::nullopt;
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object,
    // so the next test covers bad syntax and a wrong top-level type alike.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // True means the record may still be taken: an absent member leaves the text empty, while one
    // of another type, null included, or with unfit text refuses the whole record.
    auto text = [&](const char* name, std::string& out) {
        const auto it = j.find(name);
        if (it == j.end()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return plain(out);
    };
    SocialUser u;
    const auto id = j.find("id_str");
    const auto name = j.find("screen_name");
    // The types are checked before get, which would throw on anything but a string, and nothing
    // here catches.
    if (id == j.end() || !id->is_string() || name == j.end() || !name->is_string()) return std::nullopt;
    u.id = id->get<std::string>();
    u.screenName = name->get<std::string>();
    if (u.id.empty() || u.id.size() > 19 || u.screenName.empty() || u.screenName.size() > 15)
        return std::nullopt;
    for (char c : u.id)
        if (c < '0' || c > '9') return std::nullopt;
    for (char c : u.screenName)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return std::nullopt;
    if (!text("email", u.email) || !text("location", u.location) ||
        !text("profile_image_url", u.profileImageUrl))
        return std::nullopt;
    return u;
}

// A base without "://" also gives null. The Twitter scripts answer a null client like a refused
// pair, with 403.
std::unique_ptr<SocialAccounts> makeSocialClient(std::string base) {
    if (base.empty()) return nullptr;
    // Split "http://HOST:PORT/prefix/" into the origin and the path.
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return nullptr;
    const auto slash = base.find('/', scheme + 3);
    std::string origin = base.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : base.substr(slash);
    if (path.back() != '/') path += '/';
    return std::make_unique<SocialClient>(std::move(origin), std::move(path));
}

} // namespace webserver
