/*
 * Checks the rules for scoring, achievements, the coach and the clock texts as plain function
 * calls, with no app or hoop running. The score window and the clean-basket run keep their
 * progress in variables of the caller, which the calls update by reference, so the tests read
 * those variables back as well as the result. Each test starts from its own local values and
 * depends on no other.
 */
#include <gtest/gtest.h>

#include "modes/game_rules.h"

using namespace modes;

// Reaching the target exactly is enough. Stages 4 and 5 can't be passed with any score tried here,
// so stage 4 is the last one played.
TEST(ArcadeRules, StageTargets) {
    struct Case {
        int stage, score;
        bool passed;
    } cases[] = {{1, 50, true},  {1, 49, false},  {2, 125, true},   {2, 124, false},
                 {3, 225, true}, {3, 224, false}, {4, 9999, false}, {5, 0, false}};
    for (auto c : cases)
        EXPECT_EQ(ArcadeStagePassed(c.stage, c.score), c.passed) << c.stage << "/" << c.score;
}

// The last quarter includes its first instant: 45 of 60 s already gives 3 points.
TEST(ArcadeRules, LastQuarterBasketsCountThree) {
    EXPECT_EQ(ArcadeShotPoints(0.0f, 60.0f), 2);
    EXPECT_EQ(ArcadeShotPoints(44.99f, 60.0f), 2);
    EXPECT_EQ(ArcadeShotPoints(45.0f, 60.0f), 3);
    EXPECT_EQ(ArcadeShotPoints(59.9f, 60.0f), 3);
}

// The limit of 11 has to be exceeded: five baskets make 10, and the sixth makes 12 at 3 s, inside
// the 5 s window. Firing clears both variables, so the next basket begins a new window.
TEST(ArcadeRules, FiveSecondWindowFiresOnTheTwelfthPoint) {
    float age = 0;
    int points = 0;
    for (int i = 0; i < 5; ++i) {
        age += 0.5f;
        EXPECT_FALSE(AddToScoreWindow(age, points, 2, 5.0f, 11));
    }
    EXPECT_EQ(points, 10);
    age += 0.5f;
    EXPECT_TRUE(AddToScoreWindow(age, points, 2, 5.0f, 11));
    EXPECT_EQ(points, 0);
    EXPECT_EQ(age, 0.0f);
}

// At 5.5 s the window is over before the basket is added. The 3 points are dropped with the old
// 10, so the new window begins at 0, not at 3.
TEST(ArcadeRules, AnOldWindowRestartsEmptyWithoutFiring) {
    float age = 5.5f;
    int points = 10;
    EXPECT_FALSE(AddToScoreWindow(age, points, 3, 5.0f, 11));
    EXPECT_EQ(points, 0);
    EXPECT_EQ(age, 0.0f);
}

// The tenth basket fires and sets the run back to 0, and the nine after it bring it to 9, one
// short of firing again.
TEST(SingleBallRules, TenCleanBasketsFireOnceAndRestart) {
    bool rebound = false;
    int run = 0;
    int fired = 0;
    for (int i = 0; i < 19; ++i)
        fired += CountCleanBasket(rebound, run);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(run, 9);
}

// This basket would have been the tenth. The pending rim hit makes it the first of a new run
// instead, and the call clears the flag so that later baskets count normally.
TEST(SingleBallRules, ARimHitRestartsTheRunAtTheNextBasket) {
    bool rebound = false;
    int run = 0;
    for (int i = 0; i < 9; ++i)
        CountCleanBasket(rebound, run);
    rebound = true;
    EXPECT_FALSE(CountCleanBasket(rebound, run));
    EXPECT_FALSE(rebound);
    EXPECT_EQ(run, 1);
}

// The second argument counts the misses in a row so far. A first argument of 1 misses after 0 or 2
// of them, but after three the throw scores regardless.
TEST(TrainingRules, CoachNeverMissesFourInARow) {
    EXPECT_TRUE(CoachThrowScores(0, 0));
    EXPECT_FALSE(CoachThrowScores(1, 0));
    EXPECT_FALSE(CoachThrowScores(1, 2));
    EXPECT_TRUE(CoachThrowScores(1, 3));
}

TEST(ClockTexts, DigitsAndHundredths) {
    EXPECT_EQ(ThreeDigits(7), "007");
    EXPECT_EQ(ThreeDigits(50), "050");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(ThreeDigits(1234), "1234");
    EXPECT_EQ(TwoDigits(5), "05");
    EXPECT_EQ(TwoDigits(59), "59");
    // The text is 100 minus the whole hundredths of the current second: 0.025 s has 2, giving 98,
    // and 3.995 s has 99, giving 01. With 0 hundredths the result would be 100, too long for two
    // digits, so no text is returned.
    struct Case {
        float t;
        const char* text; // null: the text is left as it was
    } cases[] = {{0.0f, nullptr}, {10.005f, nullptr}, {0.025f, "98"},
                 {0.5f, "50"},    {3.995f, "01"},     {59.9f, "10"}};
    for (auto c : cases) {
        auto h = HundredthsText(c.t);
        if (!c.text)
            EXPECT_FALSE(h) << c.t;
        else
            EXPECT_EQ(h.value_or("-"), c.text) << c.t;
    }
    EXPECT_EQ(WholeSeconds(2.99f), 2);
    // Rounds down, not towards zero.
    EXPECT_EQ(WholeSeconds(-0.5f), -1);
}

// Decimals are cut to two and a leading zero is dropped, so 0.333 reads .33s. A zero time leaves
// just the unit.
TEST(ClockTexts, RimIndicator) {
    struct Case {
        float s;
        const char* text;
    } cases[] = {{0.0f, "s"},      {0.5f, ".5s"}, {0.05f, ".05s"},
                 {0.333f, ".33s"}, {1.0f, "1s"},  {1.25f, "1.25s"}};
    for (auto c : cases)
        EXPECT_EQ(RimTimeText(c.s), c.text) << c.s;
}
