/*
 * Holds a fixed set of accounts and who follows whom, either built in or read from JSON. Parsing
 * checks each account before adding it, and reads the follow lists only after all accounts are
 * known, so a list may name any of them. Accounts sit in a vector with an index from id to
 * position, and the lookups and the sorted friend and follower lists read from these without
 * changing them.
 */
#include "peers/social/accounts.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace social {

namespace {

constexpr size_t kMaxAccounts = 10'000;
// Counted in bytes, so text outside ASCII reaches the limit with fewer characters.
constexpr size_t kMaxTextBytes = 128;

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isScreenName(const std::string& s) {
    return !s.empty() && s.size() <= 15 &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool isColor(const std::string& s) {
    return s.size() == 7 && s[0] == '#' &&
           std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// A colour of its own for each id, for accounts that name none.
std::string colorFor(const std::string& id) {
    // The hash depends only on the id, so an account gets the same colour on each load. The 6
    // below must match the palette's length.
    unsigned h = 2166136261u;
    for (unsigned char c : id)
        h = (h ^ c) * 16777619u;
    static const char* palette[] = {"#3A7BD5", "#E0533C", "#2BAE66", "#F2A900", "#8E44AD", "#16A0A0"};
    return palette[h % 6];
}

// Empty text passes, which makes e-mail and location optional, and so do bytes from 0x80 up, so
// UTF-8 text is accepted.
bool plainText(const std::string& s) {
    return s.size() <= kMaxTextBytes &&
           std::none_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

// Ids are compared as text, so 7 and 007 are two different accounts.
bool isAccountId(const std::string& text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

AccountBook AccountBook::builtIn() {
    AccountBook b;
    b.accounts_ = {{"1001", "alice_hoops", "alice@example.com", "Singapore", "#3A7BD5"},
                   {"1002", "bob_dunks", "bob@example.com", "Kuala Lumpur", "#E0533C"},
                   {"1003", "cara_swish", "cara@example.com", "Jakarta", "#2BAE66"},
                   {"1004", "dan_rebound", "dan@example.com", "Manila", "#F2A900"}};
    for (size_t i = 0; i < b.accounts_.size(); ++i)
        b.index_[b.accounts_[i].id] = i;
    b.follows_ = {{"1001", {"1002", "1003"}}, {"1002", {"1001"}}, {"1003", {"1001", "1004"}}};
    return b;
}

// Works on a local book and returns it only when everything has passed, so a failure never yields
// a partly filled one. `error` is written only on failure.
std::optional<AccountBook> AccountBook::parse(const std::string& json, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AccountBook> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The `false` turns exceptions off: malformed input gives a discarded value, which is not an
    // object and fails the next check.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return fail("the accounts file is not a JSON object");
    auto list = j.find("accounts");
    if (list == j.end() || !list->is_array() || list->empty())
        return fail("\"accounts\" must be a non-empty list");
    if (list->size() > kMaxAccounts) return fail("more than 10000 accounts");
    AccountBook b;
    std::map<std::string, bool> names;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        const std::string where = "account " + std::to_string(i + 1) + ": ";
        if (!e.is_object()) return fail(where + "not an object");
        // A missing or non-string field becomes empty text. That fails the id and screen name
        // checks, passes for e-mail and location, and makes the picture colour come from the id.
        auto text = [&](const char* key) {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        Account a{text("id"), text("screen_name"), text("email"), text("location"), text("picture")};
        if (!isAccountId(a.id)) return fail(where + "\"id\" must be 1 to 19 decimal digits");
        if (!isScreenName(a.screenName))
            return fail(where + "\"screen_name\" must be 1 to 15 letters, digits or _");
        if (!plainText(a.email) || !plainText(a.location))
            return fail(where + "e-mail or location too long or not plain text");
        if (a.pictureColor.empty()) a.pictureColor = colorFor(a.id);
        if (!isColor(a.pictureColor)) return fail(where + "\"picture\" must be a colour #RRGGBB");
        if (b.find(a.id)) return fail(where + "id " + a.id + " comes twice");
        // Names are compared in lower case, so Alice and ALICE collide, in line with findByName().
        if (names[lower(a.screenName)]) return fail(where + "screen name " + a.screenName + " comes twice");
        names[lower(a.screenName)] = true;
        b.index_[a.id] = b.accounts_.size();
        b.accounts_.push_back(std::move(a));
    }
    if (auto f = j.find("follows"); f != j.end()) {
        if (!f->is_object()) return fail("\"follows\" must be an object");
        for (const auto& [follower, followed] : f->items()) {
            if (!b.find(follower)) return fail("follows: unknown account " + follower);
            if (!followed.is_array()) return fail("follows of " + follower + " must be a list");
            auto& out = b.follows_[follower];
            for (const auto& id : followed) {
                if (!id.is_string() || !b.find(id.get<std::string>()))
                    return fail("follows of " + follower + ": unknown account");
                if (id.get<std::string>() == follower) return fail("follows of " + follower + ": itself");
                // A repeated id is dropped silently, while an unknown id or the follower's own is
                // an error.
                if (std::find(out.begin(), out.end(), id.get<std::string>()) == out.end()) out.push_back(id);
            }
        }
    }
    return b;
}

// The pointer leads into accounts_, so it must not be kept beyond the book's life or across a
// change to that vector.
const Account* AccountBook::find(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &accounts_[it->second];
}

const Account* AccountBook::findByName(const std::string& screenName) const {
    const std::string want = lower(screenName);
    for (const auto& a : accounts_)
        if (lower(a.screenName) == want) return &a;
    return nullptr;
}

namespace {
// Orders decimal ids by value without converting them: 999 is shorter and so comes before 1001,
// where plain text order would put it after.
bool idLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}
} // namespace

// An id that is unknown or follows nobody gives an empty list. The sort works on a copy, so the
// stored order stays as loaded.
std::vector<std::string> AccountBook::friendsOf(const std::string& id) const {
    auto it = follows_.find(id);
    std::vector<std::string> out = it == follows_.end() ? std::vector<std::string>{} : it->second;
    std::sort(out.begin(), out.end(), idLess);
    return out;
}

// No reverse index is kept, so each call searches every follow list. In the built-in data 1001 is
// in the lists of 1002 and 1003, which gives those two.
std::vector<std::string> AccountBook::followersOf(const std::string& id) const {
    std::vector<std::string> out;
    for (const auto& [follower, followed] : follows_)
        if (std::find(followed.begin(), followed.end(), id) != followed.end()) out.push_back(follower);
    std::sort(out.begin(), out.end(), idLess);
    return out;
}

} // namespace social
