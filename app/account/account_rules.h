// The account forms' input rules, without the engine: the length and
// character checks with their label messages, the e-mail pattern, the
// birthday text and its dropdown options, and the days of each month.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace account {

// Label texts of a valid field.
inline constexpr const char* kUserNameLabel = "User Name";
inline constexpr const char* kPasswordLabel = "Password";
inline constexpr const char* kEmailLabel = "Email";
inline constexpr const char* kDisplayNameLabel = "Display Name:";

// Messages that replace the label of a field that breaks a rule.
inline constexpr const char* kUserNameLengthMsg = "User Name ( 3<= chars <=32 )";
inline constexpr const char* kUserNameCharsMsg = "User Name [ Do not allow =,:;' ]";
inline constexpr const char* kPasswordLengthMsg = "Password ( 3<= chars <=16 )";
inline constexpr const char* kPasswordCharsMsg = "Password [ Do not allow =,:;' ]";
inline constexpr const char* kEmailInvalidMsg = "Email ( Invalid )";

// 3 to 31 UTF-16 units.
bool validLength(std::string_view text);
// True when the text holds one of = , : ; '
bool hasForbiddenChar(std::string_view text);
// Not empty and matching the e-mail pattern over the whole text.
bool validEmail(std::string_view text);

// The message for a user name or password that breaks a rule, or none.
// The logon form checks only the length; the account form also the characters.
enum class Form { Logon, Account };
std::optional<std::string> checkUserName(std::string_view name, Form form);
std::optional<std::string> checkPassword(std::string_view password, Form form);
std::optional<std::string> checkEmail(std::string_view email);

// The birthday dropdowns: day and month options from 0, year option i is 1950 + i.
inline constexpr int kYearOptions = 66;
inline constexpr int kDefaultYearOption = 40; // 1990

// "DD/MM/" and the year code: 1950..2000 as the year minus 1900 (2000 is
// "100"), 2001..2015 as two digits.
std::string birthdayText(int dayOption, int monthOption, int yearOption);

// The options a birthday text selects; each is set only when it is not
// negative (and, for the year, at most the last option). None at all unless
// the text has exactly three parts; a part that is not a number sets nothing.
struct BirthdayOptions {
    std::optional<int> day, month, year;
};
BirthdayOptions birthdayOptions(std::string_view text);

// Days of the month of a month option (0 January): 28, 30 or 31.
int daysInMonth(int monthOption);
// The day option kept when a month with `days` days replaces the options.
inline int keptDayOption(int remembered, int days) { return remembered < days ? remembered : days - 1; }

} // namespace account
