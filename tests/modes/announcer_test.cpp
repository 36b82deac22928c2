/*
 * Checks which voice number follows a basket or a change of lead, and what the announcer remembers
 * between calls. Each test owns a Fields and passes a view of it to the announcer, which updates
 * those counters in place, so the order of the calls within a test decides the results.
 */
#include <gtest/gtest.h>

#include <vector>

#include "modes/announcer.h"

namespace {

struct Fields {
    int per10 = 0, per50 = 0, comboShot = 0, comboSnd = 0, multiBeyond = 0;
    float comboTime = 0;
    // Calls made on this temporary change the Fields behind it, as later checks on f show. The
    // time comes fourth here but last in Fields, so the two orders must not be mixed up.
    modes::AnnouncerState state() { return {per10, per50, comboShot, comboTime, comboSnd, multiBeyond}; }
};

struct Basket {
    int score;
    float remain;
};

// The same Fields serves the whole list, so streaks and milestones carry from one basket to the
// next, and into the next call with f.
std::vector<int> announce(Fields& f, const std::vector<Basket>& baskets) {
    std::vector<int> voices;
    for (auto b : baskets)
        voices.push_back(modes::ScoreVoice(f.state(), b.score, b.remain));
    return voices;
}

constexpr int N = modes::kNoVoice;

TEST(Announcer, ThreeBasketsWithinFiveSecondsRotateTheStreakVoices) {
    Fields f;
    // Scores stay below 10 so no milestone call interferes.
    EXPECT_EQ(announce(f, {{1, 40.0f}, {2, 38.0f}, {3, 36.1f}}), (std::vector<int>{N, N, 1}));
    EXPECT_EQ(announce(f, {{4, 30.0f}, {5, 29.0f}, {6, 28.0f}}), (std::vector<int>{N, N, 3}));
    EXPECT_EQ(announce(f, {{7, 20.0f}, {8, 19.0f}, {9, 18.0f}}), (std::vector<int>{N, N, 25}));
    f.per10 = 0;
    EXPECT_EQ(announce(f, {{1, 10.0f}, {2, 9.0f}, {3, 8.0f}}), (std::vector<int>{N, N, 1}));
}

TEST(Announcer, AStreakOlderThanFiveSecondsEndsWithoutAVoice) {
    Fields f;
    // The third basket comes 40 - 34.5 = 5.5 seconds after the first, too late for the streak.
    EXPECT_EQ(announce(f, {{1, 40.0f}, {2, 38.0f}, {3, 34.5f}}), (std::vector<int>{N, N, N}));
    EXPECT_EQ(f.comboShot, 0);
    EXPECT_EQ(f.comboTime, 0.0f);
}

TEST(Announcer, MilestonesByFiftiesAndTens) {
    Fields f;
    f.per10 = 4; // 48 points already announced
    // Baskets far apart in time, so no streak completes.
    EXPECT_EQ(announce(f, {{50, 50.0f}, {52, 40.0f}, {58, 30.0f}, {60, 20.0f}, {100, 10.0f}}),
              (std::vector<int>{15, N, N, 4, 16}));
}

TEST(Announcer, ABasketInTheLastTwoSecondsCallsTheBuzzerOnly) {
    Fields f;
    f.per10 = 4;
    // The score reaches a fifty, yet the buzzer voice wins. Both milestone counters still move on,
    // so 50 is not announced late.
    EXPECT_EQ(modes::ScoreVoice(f.state(), 50, 1.5f), 5);
    EXPECT_EQ(f.per50, 1);
    EXPECT_EQ(f.per10, 5);
    // The next ten points are still called.
    EXPECT_EQ(modes::ScoreVoice(f.state(), 60, 40.0f), 4);
}

TEST(Announcer, LeadVoiceOncePerLead) {
    Fields f;
    struct Case {
        // State carries over between rows: 4-0 is silent because the lead was called at 2-0, and
        // 8-6 speaks again after the side had fallen behind at 4-6.
        int player, other, voice;
    } cases[] = {{2, 0, 7}, {4, 0, N}, {4, 4, N}, {4, 6, N}, {8, 6, 7}, {8, 8, N}};
    for (auto c : cases)
        EXPECT_EQ(modes::MultiBeyondVoice(f.state(), c.player, c.other), c.voice)
            << c.player << " vs " << c.other;
}

TEST(Announcer, ResetClearsEveryField) {
    // Every field starts nonzero, so one left uncleared would show in the checks.
    Fields f{3, 2, 2, 1, 1, 12.5f};
    modes::ResetAnnouncer(f.state());
    EXPECT_EQ(f.per10 + f.per50 + f.comboShot + f.comboSnd + f.multiBeyond, 0);
    EXPECT_EQ(f.comboTime, 0.0f);
}

} // namespace
