// What the player plays for, as texts and fractions: the stage target and
// the bar towards it, the points a basket adds, the rule lines of the menus
// and games, and the results' statistics. No engine; GameFeedback puts them
// on its own widgets.
#pragma once

#include <string>
#include <vector>

namespace modes::feedback {

// The kind of game a game mode is, as far as the feedback goes.
enum class GameKind { None, Arcade, SingleBall, Training };
GameKind KindOfMode(int gameMode);
// Game modes with a best score of their own on the device (not the ladder's).
bool KeepsLocalBest(int gameMode);

inline constexpr const char* kGo = "GO!";
inline constexpr const char* kStageCleared = "Stage cleared!";
inline constexpr const char* kLastQuarterBadge = "3 POINTS A BASKET";
inline constexpr const char* kShotClockRule = "3 seconds per shot; a rim hit gives one more";
inline constexpr const char* kNewBest = "New best!";

// The stage's target line: "Target 125: 75 to go", "Target 125 reached!",
// or for a stage without a target "Last stage: score all you can".
std::string TargetText(int stage, int score);
// How far the score is towards the stage's target, 0 to 1 (1 without one).
float TargetFraction(int stage, int score);
// "+2", "+3".
std::string PointsText(int points);
// The rebound window after a rim hit: "Rim hit! Rebound: 0.6 s left".
std::string ReboundText(float secondsOpen, float window);

// Baskets against baskets plus rim hits, 0 to 1 (0 without either).
float Accuracy(int baskets, int rimHits);
// "Baskets made: 25\nRim hits: 5\nAccuracy: 83%" ("Accuracy: -" without shots).
std::string StatsText(int baskets, int rimHits);
// Each stage's points as a fraction of the best stage's (all 0 when no
// stage scored).
std::vector<float> BarFractions(const std::vector<int>& pointsPerStage);
// "Back to the menu in 12 s": the whole seconds left, rounded up, never below 0.
std::string ReturnText(float elapsed, float after);

// One line per single-player mode.
std::string ArcadeLine(float stageSeconds);
std::string SingleBallLine();
std::string TrainingLine(int levels);
// A training level: "20 s, coach every 2.4 s", or "Win level 2 to unlock".
std::string LevelLine(int levelShown, int seconds, float coachEvery, bool unlocked);

} // namespace modes::feedback
