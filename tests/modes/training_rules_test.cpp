#include <gtest/gtest.h>

#include <array>

#include "modes/training_rules.h"

using modes::ApplyTrainingPassText;
using modes::TrainingPassText;

TEST(TrainingPassText, TenLevelsInOrder) {
    std::array<int, 10> passes{1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(TrainingPassText(passes), "1_1_0_0_0_0_0_0_0_0_");
}

TEST(TrainingPassText, RoundTrip) {
    std::array<int, 10> in{1, 1, 1, 1, 0, 1, 0, 0, 0, 1}, out{};
    EXPECT_EQ(ApplyTrainingPassText(TrainingPassText(in), out), 11);
    EXPECT_EQ(out, in);
}

TEST(TrainingPassText, Applying) {
    struct Case {
        const char* text;
        std::array<int, 10> expected;
        int pieces;
    } cases[] = {
        // Three pieces unlock levels 1 to 3 and leave the rest as they were.
        {"1_1_1", {1, 1, 1, 0, 1, 0, 0, 0, 0, 0}, 3},
        {"1_1_1_", {1, 1, 1, 0, 1, 0, 0, 0, 0, 0}, 4},
        // Without "_" nothing changes.
        {"1111", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0},
        {"", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 0},
        // A piece that is not a number leaves its level alone.
        {"1_x_1_ 1_0_", {1, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 6},
        // More pieces than levels: the extra ones are ignored.
        {"1_1_1_1_1_1_1_1_1_1_1_1_", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 13},
    };
    for (auto& c : cases) {
        std::array<int, 10> passes{1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        EXPECT_EQ(ApplyTrainingPassText(c.text, passes), c.pieces) << c.text;
        EXPECT_EQ(passes, c.expected) << c.text;
    }
}
