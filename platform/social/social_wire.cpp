/*
 * Turns the social platform's JSON bodies into typed records, checking texts for size and
 * characters before they enter the result. The public parsers share one bounded, non-throwing
 * parse step and then build on small field checks. The user and id list readers serve both the
 * separate replies and the sign-in answer, so a record is held to the same rules wherever it
 * arrives. Nothing is kept between calls.
 */
#include "platform/social/social_wire.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/text/utf8.h"

namespace platform::social {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxBody = 1u << 20;
constexpr std::size_t kMaxText = 256;

// The size is tested first, so an oversized body is never parsed. With exceptions turned off, a
// syntax error gives a discarded value, which is not an object and leaves by the same way.
std::optional<Json> object(std::string_view body) {
    if (body.size() > kMaxBody) return std::nullopt;
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

// Nineteen digits always fit an unsigned 64-bit number: 9999999999999999999 is below
// 18446744073709551615.
bool digits(std::string_view s) {
    return !s.empty() && s.size() <= 19 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool plain(std::string_view s, std::size_t max = kMaxText) {
    if (s.size() > max || !platform::text::isValidUtf8(s)) return false;
    return std::none_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, bytes of multi-byte UTF-8 characters are negative and would pass
        // for control bytes without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool word(std::string_view s, std::size_t max, std::string_view extra) {
    return !s.empty() && s.size() <= max && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               extra.find(c) != std::string_view::npos;
    });
}

bool webAddress(std::string_view s) {
    return plain(s, 2048) && s.find(' ') == std::string_view::npos &&
           (s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0);
}

// The member as a text; nothing when it is absent or not a string.
std::optional<std::string> text(const Json& j, const char* name) {
    const auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<User> user(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    User u;
    auto id = text(j, "id_str");
    auto name = text(j, "screen_name");
    if (!id || !digits(*id) || !name || !word(*name, 15, "_")) return std::nullopt;
    u.id = std::move(*id);
    u.screenName = std::move(*name);
    // Optional texts: absent is empty, anything else out of shape refuses the record.
    for (auto [member, out] : {std::pair{"email", &u.email}, std::pair{"location", &u.location}}) {
        // A member set to null counts as present, so it fails the text check and refuses the whole
        // record.
        if (!j.contains(member)) continue;
        auto v = text(j, member);
        if (!v || !plain(*v)) return std::nullopt;
        *out = std::move(*v);
    }
    if (j.contains("profile_image_url")) {
        auto v = text(j, "profile_image_url");
        if (!v || !webAddress(*v)) return std::nullopt;
        u.profileImageUrl = std::move(*v);
    }
    return u;
}

std::optional<std::vector<std::string>> ids(const Json& j) {
    if (!j.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& e : j) {
        // The limit counts accepted ids, so skipped entries do not use it up.
        if (out.size() >= kMaxIds) break;
        // Entries that match neither branch are dropped, such as -5, 1.5 or the text "12a".
        if (e.is_string() && digits(e.get_ref<const std::string&>()))
            out.push_back(e.get<std::string>());
        else if (e.is_number_unsigned())
            out.push_back(std::to_string(e.get<std::uint64_t>()));
    }
    return out;
}

} // namespace

std::optional<SignInStart> parseSignInStart(std::string_view body) {
    const auto j = object(body);
    if (!j) return std::nullopt;
    auto state = text(*j, "state");
    auto url = text(*j, "url");
    if (!state || !word(*state, 64, "-_") || !url || !webAddress(*url)) return std::nullopt;
    return SignInStart{std::move(*state), std::move(*url)};
}

std::optional<SignInAnswer> parseSignInAnswer(std::string_view body) {
    const auto j = object(body);
    if (!j) return std::nullopt;
    const auto status = text(*j, "status");
    if (!status) return std::nullopt;
    SignInAnswer a;
    // A default-made answer already has the status Waiting, with the other fields empty.
    if (*status == "waiting") return a;
    if (*status == "cancelled") {
        a.status = SignInStatus::Cancelled;
        return a;
    }
    if (*status != "done") return std::nullopt;
    a.status = SignInStatus::Done;
    const auto u = j->find("user");
    auto token = text(*j, "access_token");
    auto secret = text(*j, "access_token_secret");
    const auto friends = j->find("friend_ids");
    if (u == j->end() || !token || !word(*token, 128, "-_.") || !secret || !word(*secret, 128, "-_."))
        return std::nullopt;
    auto who = user(*u);
    if (!who) return std::nullopt;
    a.user = std::move(*who);
    a.tokens = {std::move(*token), std::move(*secret)};
    // A missing friend_ids leaves the list empty, but one that is present and not an array refuses
    // the whole answer.
    if (friends != j->end()) {
        auto list = ids(*friends);
        if (!list) return std::nullopt;
        a.friendIds = std::move(*list);
    }
    return a;
}

std::optional<User> parseUser(std::string_view body) {
    const auto j = object(body);
    if (!j) return std::nullopt;
    return user(*j);
}

std::optional<std::vector<std::string>> parseIds(std::string_view body) {
    const auto j = object(body);
    if (!j) return std::nullopt;
    const auto list = j->find("ids");
    if (list == j->end()) return std::nullopt;
    return ids(*list);
}

} // namespace platform::social
