// The feedback's texts and fractions: targets, points, rebound, statistics,
// chart, countdown and the menus' lines.
#include <gtest/gtest.h>

#include "modes/feedback_rules.h"

using namespace modes::feedback;

// The bar is the score divided by the stage's cumulative target, not the progress since the last
// stage: 50 points in stage 2 give 50 / 125 = 0.4. It stops at 1 when the score passes the target,
// as with 61 of 50, and stage 4, which has no target, shows it full.
TEST(FeedbackRules, TargetLineAndBarFollowTheCumulativeTargets) {
    struct Case {
        int stage, score;
        const char* text;
        float fraction;
    } cases[] = {
        {1, 0, "Target 50: 50 to go", 0.0f},
        {1, 48, "Target 50: 2 to go", 0.96f},
        {1, 50, "Target 50 reached!", 1.0f},
        {1, 61, "Target 50 reached!", 1.0f},
        {2, 50, "Target 125: 75 to go", 0.4f},
        {3, 224, "Target 225: 1 to go", 224 / 225.0f},
        {4, 300, "Last stage: score all you can", 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetText(c.stage, c.score), c.text) << c.stage << "/" << c.score;
        EXPECT_FLOAT_EQ(TargetFraction(c.stage, c.score), c.fraction) << c.stage << "/" << c.score;
    }
    EXPECT_EQ(PointsText(2), "+2");
    EXPECT_EQ(PointsText(3), "+3");
}

TEST(FeedbackRules, ModesByKindAndWhichKeepALocalBest) {
    for (int m : {1, 101, 3, 30, 300})
        EXPECT_EQ(KindOfMode(m), GameKind::Arcade) << m;
    for (int m : {0, 100, 500})
        EXPECT_EQ(KindOfMode(m), GameKind::SingleBall) << m;
    EXPECT_EQ(KindOfMode(5), GameKind::Training);
    for (int m : {-1, 25, 35})
        EXPECT_EQ(KindOfMode(m), GameKind::None) << m;
    // The kind of game doesn't decide this: modes 1 and 30 keep a local best, while 101, 3 and 300
    // are Arcade as well and don't.
    for (int m : {0, 1, 30})
        EXPECT_TRUE(KeepsLocalBest(m)) << m;
    for (int m : {100, 101, 3, 300, 500, 5})
        EXPECT_FALSE(KeepsLocalBest(m)) << m;
}

// The arguments are the time since the rim hit and the length of the window. The time left is
// rounded up to a tenth, so 0.05 s still reads 0.1, and past the window it stays at 0.0 instead of
// going negative.
TEST(FeedbackRules, ReboundWindowCountsDownInTenthsRoundedUp) {
    EXPECT_EQ(ReboundText(0.0f, 1.0f), "Rim hit! Rebound: 1.0 s left");
    EXPECT_EQ(ReboundText(1.0f / 30, 1.0f), "Rim hit! Rebound: 1.0 s left");
    EXPECT_EQ(ReboundText(0.5f, 1.0f), "Rim hit! Rebound: 0.5 s left");
    EXPECT_EQ(ReboundText(0.95f, 1.0f), "Rim hit! Rebound: 0.1 s left");
    EXPECT_EQ(ReboundText(1.2f, 1.0f), "Rim hit! Rebound: 0.0 s left");
}

// Accuracy is baskets / (baskets + rim hits), so 3 and 1 give 0.75. With no throws the number is 0
// rather than a division by zero, and the text shows a dash to tell that apart from a real 0%.
TEST(FeedbackRules, AccuracyAndStatistics) {
    EXPECT_FLOAT_EQ(Accuracy(3, 1), 0.75f);
    EXPECT_FLOAT_EQ(Accuracy(0, 4), 0.0f);
    EXPECT_FLOAT_EQ(Accuracy(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(Accuracy(5, 0), 1.0f);
    EXPECT_EQ(StatsText(26, 1), "Baskets made: 26\nRim hits: 1\nAccuracy: 96%");
    EXPECT_EQ(StatsText(2, 1), "Baskets made: 2\nRim hits: 1\nAccuracy: 67%"); // rounded
    EXPECT_EQ(StatsText(0, 0), "Baskets made: 0\nRim hits: 0\nAccuracy: -");
    EXPECT_EQ(StatsText(0, 3), "Baskets made: 0\nRim hits: 3\nAccuracy: 0%");
}

TEST(FeedbackRules, ChartBarsAreFractionsOfTheBestStage) {
    EXPECT_EQ(BarFractions({50, 25, 0}), (std::vector<float>{1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(BarFractions({0, 0}), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_TRUE(BarFractions({}).empty());
    EXPECT_EQ(BarFractions({10, 40}), (std::vector<float>{0.25f, 1.0f}));
}

// The seconds left are rounded up: 29.99 left reads 30, and 0.01 left still reads 1. Zero appears
// only once the wait is over, and a late call at 31 s doesn't go below it.
TEST(FeedbackRules, ReturnCountdownRoundsUpAndStopsAtZero) {
    EXPECT_EQ(ReturnText(0.0f, 30.0f), "Back to the menu in 30 s");
    EXPECT_EQ(ReturnText(0.01f, 30.0f), "Back to the menu in 30 s");
    EXPECT_EQ(ReturnText(10.0f, 30.0f), "Back to the menu in 20 s");
    EXPECT_EQ(ReturnText(29.99f, 30.0f), "Back to the menu in 1 s");
    EXPECT_EQ(ReturnText(31.0f, 30.0f), "Back to the menu in 0 s");
}

TEST(FeedbackRules, MenuLinesDescribeTheModesAndLevels) {
    // The three-point time follows from the stage length as its last quarter: 60 / 4 = 15 s here
    // and 40 / 4 = 10 s below.
    EXPECT_EQ(ArcadeLine(60),
              "60 s stages: reach 50, 125, 225 to go on;\n2 points a basket, 3 in the last 15 s");
    EXPECT_EQ(ArcadeLine(40),
              "40 s stages: reach 50, 125, 225 to go on;\n2 points a basket, 3 in the last 10 s");
    EXPECT_EQ(TrainingLine(10), "10 levels against the coach:\noutscore him to unlock the next");
    EXPECT_EQ(LevelLine(1, 20, 2.4f, true), "20 s, coach every 2.4 s");
    // A whole number of seconds is written without decimals, "1" and not "1.0".
    EXPECT_EQ(LevelLine(8, 50, 1.0f, true), "50 s, coach every 1 s");
    // A locked level hides its times and names the level before it, 10 - 1 = 9.
    EXPECT_EQ(LevelLine(10, 60, 0.6f, false), "Win level 9 to unlock");
}
