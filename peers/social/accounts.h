// The social stand-in's test accounts and who follows whom: a few built in,
// or read from a JSON file:
//   {"accounts":[{"id":"1001","screen_name":"alice","email":"a@x","location":"Here",
//                 "picture":"#3A7BD5"}, ...],
//    "follows":{"1001":["1002","1003"], ...}}
// Ids are decimal digits (1 to 19), screen names 1 to 15 letters, digits
// or "_" (unique regardless of case); "picture" is the colour of the
// generated profile picture (optional). A follow of an unknown id, or of
// oneself, is refused.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace social {

struct Account {
    std::string id;
    std::string screenName;
    std::string email;
    std::string location;
    std::string pictureColor; // "#RRGGBB"
};

class AccountBook {
public:
    static AccountBook builtIn();
    // The book, or nothing with what is wrong in `error`.
    static std::optional<AccountBook> parse(const std::string& json, std::string* error);

    const std::vector<Account>& all() const { return accounts_; }
    const Account* find(const std::string& id) const;
    const Account* findByName(const std::string& screenName) const; // case-insensitive
    // Whom `id` follows (its friends), and who follows it; in id order.
    std::vector<std::string> friendsOf(const std::string& id) const;
    std::vector<std::string> followersOf(const std::string& id) const;

private:
    std::vector<Account> accounts_;
    std::map<std::string, size_t> index_;                     // id -> position in accounts_
    std::map<std::string, std::vector<std::string>> follows_; // follower -> followed
};

bool isAccountId(const std::string& text);

} // namespace social
