/*
 * Turns the achievement counters into one line of text and back, and builds the texts of the
 * player profile. The text is a row of key_value parts, each closed by "@", with keys 1 to 14.
 * Reading works on counters that already exist: a part it can use replaces one value, any other
 * part is passed over, and at the end the play counts are raised to the wins. The profile side
 * turns a day number into a date, rounds hours to one decimal and lays out the values to match the
 * lines of the titles.
 */
#include "app/achievements/ach_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using achievements::Counters;

TEST(AchValues, AllZeroText) {
    EXPECT_EQ(achievements::formatValues(Counters{}),
              "1_0@2_0@3_0@4_0@5_0@6_0@7_0@8_0@9_0@10_0@11_0@12_0@13_0@14_0@");
}

// Nearly every counter holds the number of its own key, so two counters swapped in the text would
// show at once. The score is negative to cover the sign, and 3600 must come out without a decimal
// point although it is a float.
TEST(AchValues, EveryKeyInItsPlaceAndFloatsReadBackExactly) {
    Counters c;
    c.arcadePlayCount = 1;
    c.singleBallPlayCount = 2;
    c.multiWinCount = 3;
    c.challengeWinCount = 4;
    c.offlineWinCount = 5;
    c.onlineTimeSec = 3600;
    c.onlineTimeHour = 7.5f;
    c.loginDayCount = 8;
    c.loginDayLastDay = 9;
    c.totalScore = -10;
    c.multiPlayCount = 11;
    c.challengePlayCount = 12;
    c.lastOnlineDate = 3650;
    c.accOnlineDay = 14;
    EXPECT_EQ(achievements::formatValues(c),
              "1_1@2_2@3_3@4_4@5_5@6_3600@7_7.5@8_8@9_9@10_-10@11_11@12_12@13_3650@14_14@");

    // The values need many digits or lie at the ends of the float range. They are compared with
    // EXPECT_EQ and not with a tolerance, because a counter that is saved and loaded again and
    // again would drift if each round lost a little.
    const float floats[] = {0.1f,
                            1.0f / 3,
                            12345.678f,
                            98765432.0f,
                            1e-7f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            86399.99f};
    for (float f : floats) {
        Counters out, back;
        out.onlineTimeSec = f;
        out.onlineTimeHour = f / 3600;
        ASSERT_TRUE(achievements::applyValues(achievements::formatValues(out), back));
        EXPECT_EQ(back.onlineTimeSec, out.onlineTimeSec) << f;
        EXPECT_EQ(back.onlineTimeHour, out.onlineTimeHour) << f;
    }
}

TEST(AchValues, ApplySkipsWhatItCannotRead) {
    Counters c;
    c.singleBallPlayCount = 9;
    // "abc" has no underscore and is passed over, and the parts on both sides of it still count.
    ASSERT_TRUE(achievements::applyValues("1_5@abc@7_2.5@", c));
    EXPECT_EQ(c.arcadePlayCount, 5);
    EXPECT_FLOAT_EQ(c.onlineTimeHour, 2.5f);
    EXPECT_EQ(c.singleBallPlayCount, 9);
    Counters zero;
    zero.arcadePlayCount = 5;
    zero.onlineTimeHour = 2.5f;
    zero.singleBallPlayCount = 9;
    EXPECT_EQ(achievements::formatValues(c), achievements::formatValues(zero)) << "nothing else changed";

    // Unknown keys, bad numbers, out-of-range values and extra parts.
    Counters d;
    d.totalScore = 77;
    // Each bad part fails for its own reason: 99 is no known key, 1.5 is no whole number,
    // 99999999999 does not fit in 32 bits, 1e99 does not fit in a float, and "9_ 1" has a space
    // before the number. A refused value leaves its counter as it was, so the score stays 77.
    ASSERT_TRUE(achievements::applyValues(
        "99_1@x_2@10_abc@10_1.5@2_99999999999@3_4_junk@6_nan@7_1e99@@_@8_@_8@9_ 1@", d));
    EXPECT_EQ(d.totalScore, 77);
    EXPECT_EQ(d.singleBallPlayCount, 0);
    EXPECT_EQ(d.multiWinCount, 4) << "key 3 value 4; a third part is ignored";
    EXPECT_EQ(d.onlineTimeSec, 0);
    EXPECT_EQ(d.onlineTimeHour, 0);
    EXPECT_EQ(d.loginDayCount, 0);
    EXPECT_EQ(d.loginDayLastDay, 0);

    // Without "@" nothing changes, not even the play-count floor.
    Counters e;
    e.multiWinCount = 6;
    EXPECT_FALSE(achievements::applyValues("1_5", e));
    EXPECT_EQ(e.arcadePlayCount, 0);
    EXPECT_EQ(e.multiPlayCount, 0);
}

TEST(AchValues, PlayCountsAreAtLeastTheWins) {
    Counters c;
    // Seven wins with 2 plays raise the plays to 7, while 3 wins with 10 plays leave the 10 alone.
    ASSERT_TRUE(achievements::applyValues("3_7@11_2@4_3@12_10@", c));
    EXPECT_EQ(c.multiPlayCount, 7);
    EXPECT_EQ(c.challengePlayCount, 10);
}

TEST(Profile, DateOfServerDay) {
    struct Case {
        int day;
        const char* text;
    };
    // Day 0 is 2 January 2016. Day 58 must hit 29 February, and since 2016 has 366 days, day 365
    // is the first of January 2017. Negative days count backwards from the same point.
    const Case cases[] = {{-1, "1-Jan-2016"},  {0, "2-Jan-2016"},    {58, "29-Feb-2016"},
                          {365, "1-Jan-2017"}, {3652, "1-Jan-2026"}, {-2, "31-Dec-2015"}};
    for (const auto& c : cases)
        EXPECT_EQ(achievements::serverDayDate(c.day), c.text) << c.day;
    // Any 32-bit day number gives a date.
    EXPECT_FALSE(achievements::serverDayDate(std::numeric_limits<int32_t>::max()).empty());
    EXPECT_FALSE(achievements::serverDayDate(std::numeric_limits<int32_t>::min()).empty());
}

TEST(Profile, TextsLineUp) {
    achievements::Profile p;
    p.gid = "G123";
    p.shortName = "Patrici~";
    p.arcadeHigh = 310;
    p.singleBallHigh = 42;
    p.trainingLevel = 3;
    p.multiWins = 2;
    p.multiPlays = 5;
    p.challengeWins = 4;
    p.challengePlays = 6;
    p.earned = 7;
    p.catalogSize = 50;
    p.lastOnlineDay = 0;
    p.onlineDays = 2;
    p.onlineHours = 1.26f;
    const std::string title = achievements::profileTitle();
    const std::string detail = achievements::profileDetail(p);
    EXPECT_EQ(detail, "\nG123\nPatrici~\n\n310\n42\n3\n2 / 5\n4 / 6\n7 / 50\n2-Jan-2016\n2\n1.3\n");
    auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    // Titles and values are two separate texts, matched line by line. A line added to one and not
    // to the other would put every later value beside the wrong title.
    EXPECT_EQ(lines(title), lines(detail));
    EXPECT_EQ(title.rfind("Player Profile\n ID:\n", 0), 0u);
}

TEST(Profile, HoursWithOneDecimal) {
    struct Case {
        float hours;
        const char* text;
    };
    // Halves go away from zero, so 2.25 gives 2.3 and -2.25 gives -2.3. A small negative such as
    // -0.04 must not come out as "-0.0", and a value that is not a number reads as 0.0.
    const Case cases[] = {
        {0, "0.0"},     {2.26f, "2.3"},  {2.25f, "2.3"}, // a half goes up
        {0.25f, "0.3"}, {0.75f, "0.8"},  {1.05f, "1.0"}, // 1.05f is just below 1.05
        {0.04f, "0.0"}, {-0.04f, "0.0"}, {-2.25f, "-2.3"}, {1234.5f, "1234.5"}, {std::nanf(""), "0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(achievements::oneDecimal(c.hours), c.text) << c.hours;
    EXPECT_EQ(achievements::oneDecimal(std::numeric_limits<float>::max()).substr(0, 4), "3402");
}

} // namespace
