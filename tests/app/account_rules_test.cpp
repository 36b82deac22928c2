/*
 * Pins the rules for user names, passwords, email addresses and birthdays that the account forms
 * use. Most tests walk a table of inputs with their expected results and stream the input into the
 * assertion, so a failure names its row. Birthday values are list options counted from 0, not
 * calendar numbers, and -1 in a table stands for an option that is not set. The limits are tested
 * from both sides, so a changed bound shows up as a failing row.
 */
#include "app/account/account_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using account::Form;

// Each name is checked on both forms, since the logon form tests only the length while the account
// form also refuses certain characters. The bounds follow from the rows: 2 and 32 units fail, 3
// and 31 pass.
TEST(AccountRules, UserNameAndPasswordChecksByForm) {
    const std::string k32(32, 'a'), k31(31, 'a');
    // Four UTF-8 bytes and one character, so bytes, characters and UTF-16 units all give different
    // counts. The row with 15 letters on each side has 34 bytes, 31 characters and 32 units, and
    // fails only if units are counted.
    const std::string ball = "\xF0\x9F\x8F\x80"; // two UTF-16 units
    struct Case {
        std::string text;
        const char* logon;   // message on the logon form, null when accepted
        const char* account; // message on the account form
    };
    const Case names[] = {
        {"ab", account::kUserNameLengthMsg, account::kUserNameLengthMsg},
        {"abc", nullptr, nullptr},
        {k31, nullptr, nullptr},
        {k32, account::kUserNameLengthMsg, account::kUserNameLengthMsg},
        {"a;b", nullptr, account::kUserNameCharsMsg},
        {"it's", nullptr, account::kUserNameCharsMsg},
        {"a=b", nullptr, account::kUserNameCharsMsg},
        {"a,b:c", nullptr, account::kUserNameCharsMsg},
        {"a" + ball, nullptr, nullptr}, // 3 units
        {std::string(15, 'x') + ball + std::string(15, 'x'), account::kUserNameLengthMsg,
         account::kUserNameLengthMsg},                                    // 32 units in 31 characters
        {";;", account::kUserNameLengthMsg, account::kUserNameLengthMsg}, // length is checked first
    };
    // An empty optional means accepted; it is turned into "ok" so that both outcomes can be
    // compared as text.
    for (const auto& c : names) {
        auto logon = account::checkUserName(c.text, Form::Logon);
        auto form = account::checkUserName(c.text, Form::Account);
        EXPECT_EQ(logon.value_or("ok"), c.logon ? c.logon : "ok") << c.text;
        EXPECT_EQ(form.value_or("ok"), c.account ? c.account : "ok") << c.text;
    }
    // Passwords follow the same rule with their own messages; 20 units pass.
    EXPECT_FALSE(account::checkPassword(std::string(20, 'p'), Form::Account));
    // value_or keeps a missing message from being dereferenced: the comparison simply fails.
    EXPECT_EQ(account::checkPassword("pw", Form::Logon).value_or(""), account::kPasswordLengthMsg);
    EXPECT_EQ(account::checkPassword("pass'word", Form::Account).value_or(""), account::kPasswordCharsMsg);
    // The same password as above, accepted here because the logon form does not test characters.
    EXPECT_FALSE(account::checkPassword("pass'word", Form::Logon));
}

TEST(AccountRules, EmailPattern) {
    // These rows fix what the pattern accepts, which is not the same as a deliverable address: an
    // unclosed bracket and a stray closing one both pass. Numeric groups may have one to three
    // digits and are not limited to 255.
    const char* good[] = {"pat@example.com",   "a.b-c_d@mail.example.co", "x@[10.0.0.1]", "x@10.0.0.1",
                          "UPPER@EXAMPLE.ORG", "x@[1.22.333.444",         "x@a.b.c.123",  "..@-.de",
                          "x@example.com]"};
    // Among the near misses, endings of one and five letters fail, as does a four-digit group. The
    // row with a final newline catches an end anchor that would match just before it.
    const char* bad[] = {"",
                         "pat",
                         "pat@",
                         "@example.com",
                         "pat@example",
                         "pat@example.c",
                         "pat@example.comme",
                         "pat doe@example.com",
                         "pat@exa mple.com",
                         "pat@example.com\n",
                         "p+t@example.com",
                         "pat@@example.com",
                         "pat@example..com",
                         "pat@.com",
                         "x@[1.2.3.]",
                         "x@[1.2.3.4.5]",
                         "x@[1234.2.3.4]",
                         "x@example.1234",
                         "x@example.c0m",
                         "x@example.com]]",
                         "x@[a.b.c.de",
                         "p\xC3\xA4t@example.com"};
    for (auto* e : good)
        EXPECT_TRUE(account::validEmail(e)) << e;
    for (auto* e : bad)
        EXPECT_FALSE(account::validEmail(e)) << e;
    // An empty address is reported as invalid, not treated as an omitted one.
    EXPECT_EQ(account::checkEmail("").value_or(""), account::kEmailInvalidMsg);
    // Long texts are read in one pass.
    EXPECT_TRUE(account::validEmail(std::string(100000, 'a') + "@example.com"));
    // A matcher that backtracks or recurses for each character could take very long or exhaust the
    // stack on this text.
    EXPECT_FALSE(account::validEmail(std::string(100000, 'a') + "@" + std::string(100000, '.')));
}

// Checks that text and options convert into each other without loss. Options {4, 2, 50} mean day
// 5, month 3 and year 1950 + 50 = 2000, written as 2000 - 1900 = 100.
TEST(AccountRules, BirthdayTextBothWays) {
    struct Case {
        int day, month, year; // options
        const char* text;
    };
    const Case cases[] = {
        {4, 2, 50, "05/03/100"},                          // 5 March 2000
        {0, 0, 0, "01/01/50"},                            // 1 January 1950
        {30, 11, 49, "31/12/99"}, {9, 5, 51, "10/06/01"}, // 2001
        {27, 1, 65, "28/02/15"},                          // 2015, the last year
        {0, 0, 40, "01/01/90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::birthdayText(c.day, c.month, c.year), c.text);
        auto b = account::birthdayOptions(c.text);
        // -1 is never a valid option, so a part that was not set cannot pass for the expected one.
        EXPECT_EQ(b.day.value_or(-1), c.day) << c.text;
        EXPECT_EQ(b.month.value_or(-1), c.month) << c.text;
        EXPECT_EQ(b.year.value_or(-1), c.year) << c.text;
    }
}

// A text that does not have exactly three parts sets nothing; with three, each part is judged
// alone, so a bad day still leaves month and year usable.
TEST(AccountRules, BirthdayFromServerTextIsReadSafely) {
    struct Case {
        const char* text;
        int day, month, year; // -1: not set
    };
    // In these rows, year parts from 90 upwards count from 1900, while 40 and -60 count from 2000.
    // Thus 90 is 1990, option 40, and 40 is 2040, held at option 65. The extreme integers check
    // that adding a base year or subtracting 1 does not overflow.
    const Case cases[] = {
        {"", -1, -1, -1},
        {"05/03", -1, -1, -1},        // two parts
        {"05/03/100/1", -1, -1, -1},  // four parts
        {"00/00/100", -1, -1, 50},    // day and month 0 give negative options
        {"xx/03/90", -1, 2, 40},      // a part that is not a number sets nothing
        {"05/03/1930", 4, 2, 65},     // year 3830 is held at the last option
        {"05/03/40", 4, 2, 65},       // 2040
        {"05/03/-60", 4, 2, -1},      // 1940 is before the first option
        {"5/3/2147483647", 4, 2, 65}, // no overflow
        {"-2147483648/3/99", -1, 2, 49},
    };
    for (const auto& c : cases) {
        auto b = account::birthdayOptions(c.text);
        EXPECT_EQ(b.day.value_or(-1), c.day) << c.text;
        EXPECT_EQ(b.month.value_or(-1), c.month) << c.text;
        EXPECT_EQ(b.year.value_or(-1), c.year) << c.text;
    }
}

TEST(AccountRules, DaysPerMonthAndKeptDay) {
    // February has 28 days throughout, because daysInMonth receives only the month and cannot know
    // a leap year.
    const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(account::daysInMonth(m), days[m]) << m;
    // The first argument is an option counted from 0 and the second a number of days, so the
    // highest option kept is days - 1: 30 with 28 days gives 27, while 29 with 30 days still fits.
    EXPECT_EQ(account::keptDayOption(30, 28), 27); // the 31st in February becomes the 28th
    EXPECT_EQ(account::keptDayOption(27, 28), 27);
    EXPECT_EQ(account::keptDayOption(29, 30), 29);
    EXPECT_EQ(account::keptDayOption(30, 30), 29);
}

} // namespace
