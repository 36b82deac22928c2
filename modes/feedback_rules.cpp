/*
 * Turns plain numbers about a game (stage, score, baskets, seconds) into the texts and fractions
 * the player sees. The functions keep no state, so the caller decides when to ask again. The
 * arcade ones take their targets from ArcadeStageTarget, and the two that measure progress read
 * zero or less as a stage without a target.
 */
#include "modes/feedback_rules.h"

#include <algorithm>
#include <cmath>

#include "modes/game_rules.h"
#include "platform/text/invariant_number.h"

namespace modes::feedback {

GameKind KindOfMode(int m) {
    switch (m) {
    case 1:
    case 101:
    case 3:
    case 30:
    case 300: return GameKind::Arcade;
    case 0:
    case 100:
    case 500: return GameKind::SingleBall;
    case 5: return GameKind::Training;
    default: return GameKind::None;
    }
}

bool KeepsLocalBest(int m) { return m == 0 || m == 1 || m == 30; }

std::string TargetText(int stage, int score) {
    const int target = ArcadeStageTarget(stage);
    if (target <= 0) return "Last stage: score all you can";
    if (score >= target) return "Target " + std::to_string(target) + " reached!";
    return "Target " + std::to_string(target) + ": " + std::to_string(target - score) + " to go";
}

float TargetFraction(int stage, int score) {
    const int target = ArcadeStageTarget(stage);
    if (target <= 0) return 1.0f;
    return std::clamp(static_cast<float>(score) / static_cast<float>(target), 0.0f, 1.0f);
}

std::string PointsText(int points) { return "+" + std::to_string(points); }

// The 1e-4 keeps float noise just above a whole tenth from rounding up to the next one. With a
// window of 1 s and 0.45 s open, 5.5 tenths are left and the text says 0.6.
std::string ReboundText(float secondsOpen, float window) {
    // Tenths, rounded up, so the last tenth still reads "0.1" and the text
    // never claims time the window no longer has.
    const int tenths = std::max(0, static_cast<int>(std::ceil((window - secondsOpen) * 10.0f - 1e-4f)));
    return "Rim hit! Rebound: " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s left";
}

// A shot that touched neither basket nor rim is not in the sum. The early return also keeps the
// divisor above zero.
float Accuracy(int baskets, int rimHits) {
    if (baskets <= 0) return 0.0f;
    return static_cast<float>(baskets) / static_cast<float>(baskets + std::max(0, rimHits));
}

std::string StatsText(int baskets, int rimHits) {
    std::string s = "Baskets made: " + std::to_string(baskets) + "\nRim hits: " + std::to_string(rimHits) +
                    "\nAccuracy: ";
    // A dash means nothing was counted; 0 baskets with 4 rim hits still reads "0%".
    if (baskets + rimHits <= 0) return s + "-";
    return s + std::to_string(static_cast<int>(std::lround(Accuracy(baskets, rimHits) * 100))) + "%";
}

// Points of 10, 20 and 5 give 0.5, 1 and 0.25. Returning early on a best of zero avoids dividing
// by it.
std::vector<float> BarFractions(const std::vector<int>& points) {
    std::vector<float> out(points.size(), 0.0f);
    const int best = points.empty() ? 0 : *std::max_element(points.begin(), points.end());
    if (best <= 0) return out;
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = std::max(0, points[i]) / static_cast<float>(best);
    return out;
}

std::string ReturnText(float elapsed, float after) {
    const int left = std::max(0, static_cast<int>(std::ceil(after - elapsed - 1e-4f)));
    return "Back to the menu in " + std::to_string(left) + " s";
}

// Whole-number division sets the bonus time: 60 s gives 60 - 45 = 15, and 50 s gives 50 - 37 = 13.
std::string ArcadeLine(float stageSeconds) {
    const int T = static_cast<int>(stageSeconds);
    return std::to_string(T) + " s stages: reach " + std::to_string(ArcadeStageTarget(1)) + ", " +
           std::to_string(ArcadeStageTarget(2)) + ", " + std::to_string(ArcadeStageTarget(3)) +
           " to go on;\n2 points a basket, 3 in the last " + std::to_string(T - T * 3 / 4) + " s";
}

std::string SingleBallLine() {
    return "1 point a basket, 3 seconds per shot;\na rim hit gives one more second";
}

std::string TrainingLine(int levels) {
    return std::to_string(levels) + " levels against the coach:\noutscore him to unlock the next";
}

// levelShown counts from 1, so a locked level 3 names level 2 as the one to win.
std::string LevelLine(int levelShown, int seconds, float coachEvery, bool unlocked) {
    if (!unlocked) return "Win level " + std::to_string(levelShown - 1) + " to unlock";
    return std::to_string(seconds) + " s, coach every " + platform::text::formatFloat7(coachEvery) + " s";
}

} // namespace modes::feedback
