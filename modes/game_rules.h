// Scoring and clock rules of the single-player games, free of the engine:
// stage targets, points per basket, the scoring windows, the clean-basket
// run, the coach's throws, and the texts the clocks and scores show.
#pragma once

#include <optional>
#include <string>

namespace modes {

// ---- arcade ----

// The cumulative score a stage must reach; 0 for stage 4 and later, which
// have no target (the game ends with them).
int ArcadeStageTarget(int stage);
// The stage is passed when it has a target and the score reached it.
bool ArcadeStagePassed(int stage, int score);
// 2 points while t is in the first three quarters of a stage of length T, 3 after.
int ArcadeShotPoints(float t, float T);

// A scoring window for an achievement: its age and the points inside it.
// Adds the points, then: a window no older than `maxAge` holding more than
// `minPoints` fires (true) and restarts empty; an older one restarts empty
// without firing.
bool AddToScoreWindow(float& age, int& points, int add, float maxAge, int minPoints);

// ---- single ball ----

// A made basket in the clean-basket run. A basket after a rim hit (the
// rebound window open) restarts the run and closes the window; the basket
// then counts; the tenth in a row fires (true) and restarts the run.
bool CountCleanBasket(bool& reboundOpen, int& run);

// ---- training ----

// The coach's throw: choice 0 is a basket; 1 is a miss unless the coach has
// already missed more than two in a row.
bool CoachThrowScores(int choice, int missesInRow);

// ---- texts ----

// Three digits with leading zeros ("007"); longer numbers as they are.
std::string ThreeDigits(int n);
// Two digits with a leading zero below 10 ("05"); negative numbers as they are.
std::string TwoDigits(int n);
// The hundredths shown under the seconds while t runs: 100 minus the whole
// hundredths of t's fraction, two digits; nothing (the text stays) above 98.
std::optional<std::string> HundredthsText(float t);
// The rim-hit indicator: seconds in the "#.##" form (no leading zero, at
// most two decimals, no trailing zeros: 0.5 -> ".5", 1 -> "1", 0 -> "")
// followed by "s".
std::string RimTimeText(float seconds);
// Whole part of t, as the clocks count it.
int WholeSeconds(float t);

} // namespace modes
