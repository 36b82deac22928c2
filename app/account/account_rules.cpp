/*
 * Decides whether text typed into the logon and account forms is acceptable, and turns birthday
 * dropdown options into text and back. The check functions return the label message of the first
 * broken rule, or nothing when the field passes. The e-mail check cuts the text into local part,
 * domain prefix and top level, and gives the last two to small matchers. No state is kept, but
 * birthdayOptions reads the year code birthdayText writes, so the two must change together.
 */
#include "app/account/account_rules.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/text/invariant_number.h"
#include "platform/text/text_units.h"

namespace account {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isLocalChar(char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.'; }
bool isLabelChar(char c) { return isLetter(c) || isDigit(c) || c == '-'; }

// "[" then three groups of 1 to 3 digits, each followed by ".".
bool isBracketedPrefix(std::string_view p) {
    if (p.empty() || p[0] != '[') return false;
    p.remove_prefix(1);
    for (int group = 0; group < 3; ++group) {
        size_t n = 0;
        while (n < p.size() && isDigit(p[n]))
            ++n;
        // Refuses an empty group, a fourth digit or a missing dot; the size test comes before p[n]
        // so the read stays inside the text.
        if (n < 1 || n > 3 || n >= p.size() || p[n] != '.') return false;
        p.remove_prefix(n + 1);
    }
    return p.empty();
}

// One or more labels of letters, digits and "-", each followed by ".".
bool isLabelsPrefix(std::string_view p) {
    if (p.empty() || p.back() != '.') return false;
    size_t label = 0;
    for (char c : p) {
        if (c == '.') {
            if (label == 0) return false;
            label = 0;
        } else if (isLabelChar(c)) {
            ++label;
        } else {
            return false;
        }
    }
    return true;
}

bool isTopLevel(std::string_view t) {
    // Starting from !t.empty() makes an empty top level fail, as in "joe@site."; a mix such as
    // "c0m" clears both flags.
    bool letters = !t.empty(), digits = !t.empty();
    for (char c : t) {
        letters = letters && isLetter(c);
        digits = digits && isDigit(c);
    }
    return (letters && t.size() >= 2 && t.size() <= 4) || (digits && t.size() <= 3);
}

// Empty parts are kept, so "1//90" gives "1", "" and "90". The parts are views into text and must
// not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}
} // namespace

bool validLength(std::string_view text) {
    size_t n = platform::text::unitLength(text);
    return n >= 3 && n <= 31;
}

bool hasForbiddenChar(std::string_view text) { return text.find_first_of("=,:;'") != std::string_view::npos; }

// The pattern, read left to right in one pass:
//   ^([a-zA-Z0-9_\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([a-zA-Z0-9\-]+\.)+))
//    ([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$
// The local part holds no "@", so the first "@" ends it; the last label has
// no ".", so the last "." starts it.
bool validEmail(std::string_view text) {
    size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos) return false;
    for (char c : text.substr(0, at))
        if (!isLocalChar(c)) return false;
    std::string_view domain = text.substr(at + 1);
    if (!domain.empty() && domain.back() == ']') domain.remove_suffix(1);
    size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string_view prefix = domain.substr(0, dot + 1), top = domain.substr(dot + 1);
    return isTopLevel(top) && (isBracketedPrefix(prefix) || isLabelsPrefix(prefix));
}

std::optional<std::string> checkUserName(std::string_view name, Form form) {
    if (!validLength(name)) return kUserNameLengthMsg;
    if (form == Form::Account && hasForbiddenChar(name)) return kUserNameCharsMsg;
    return std::nullopt;
}

std::optional<std::string> checkPassword(std::string_view password, Form form) {
    if (!validLength(password)) return kPasswordLengthMsg;
    if (form == Form::Account && hasForbiddenChar(password)) return kPasswordCharsMsg;
    return std::nullopt;
}

std::optional<std::string> checkEmail(std::string_view email) {
    if (!validEmail(email)) return kEmailInvalidMsg;
    return std::nullopt;
}

std::string birthdayText(int dayOption, int monthOption, int yearOption) {
    // Option 0 (1950) gives 50 and option 50 (2000) gives 100; from option 51 on 50 is subtracted,
    // so 2001 is written "01".
    int code = yearOption + 50 <= 100 ? yearOption + 50 : yearOption - 50;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", dayOption + 1, monthOption + 1, code);
    return buf;
}

BirthdayOptions birthdayOptions(std::string_view text) {
    BirthdayOptions out;
    auto parts = split(text, '/');
    if (parts.size() != 3) return out;
    using platform::text::parseIntStrict;
    // Widened before the subtraction so the lowest int cannot overflow. Day and month get no upper
    // limit here; the caller compares them with its dropdowns.
    if (auto d = parseIntStrict(parts[0]); d && int64_t{*d} - 1 >= 0) out.day = *d - 1;
    if (auto m = parseIntStrict(parts[1]); m && int64_t{*m} - 1 >= 0) out.month = *m - 1;
    if (auto code = parseIntStrict(parts[2])) {
        // Codes below 50 belong to the 2000s: 15 gives 2015, option 65, while 100 gives 2000,
        // option 50. Codes 16 to 49 are capped to option 65 below.
        int64_t year = *code < 50 ? 2000 + int64_t{*code} : 1900 + int64_t{*code};
        int64_t option = year - 1950;
        if (option > kYearOptions - 1) option = kYearOptions - 1;
        if (option >= 0) out.year = static_cast<int>(option);
    }
    return out;
}

int daysInMonth(int monthOption) {
    // Options count from 0, so 1 is February and 3, 5, 8 and 10 are the 30-day months.
    switch (monthOption) {
    case 1: return 28;
    case 3:
    case 5:
    case 8:
    case 10: return 30;
    default: return 31;
    }
}

} // namespace account
