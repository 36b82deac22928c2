/*
 * Pure functions: nothing is kept here between calls, so a score window's age and points and a
 * basket run live in variables the caller passes by reference. The stage test rests on the target
 * table, where 0 stands for no target, and the hundredths text uses the two-digit padding.
 */
#include "modes/game_rules.h"

#include <cmath>

namespace modes {

int ArcadeStageTarget(int stage) {
    switch (stage) {
    case 1: return 50;
    case 2: return 125;
    case 3: return 225;
    default: return 0;
    }
}

bool ArcadeStagePassed(int stage, int score) {
    int target = ArcadeStageTarget(stage);
    return target > 0 && score >= target;
}

// The boundary belongs to the last quarter: with T = 60, t = 44.9 gives 2 and t = 45 gives 3.
int ArcadeShotPoints(float t, float T) { return t < 0.75f * T ? 2 : 3; }

bool AddToScoreWindow(float& age, int& points, int add, float maxAge, int minPoints) {
    points += add;
    // The new points are already in the sum, but exactly minPoints does not fire. The caller has
    // to advance age.
    if (age <= maxAge && points > minPoints) {
        age = 0;
        points = 0;
        return true;
    }
    if (age > maxAge) {
        age = 0;
        points = 0;
    }
    return false;
}

bool CountCleanBasket(bool& reboundOpen, int& run) {
    if (reboundOpen) {
        run = 0;
        reboundOpen = false;
    }
    // With the window open and run at 9, this basket makes the run 1, not 10.
    ++run;
    if (!reboundOpen && run >= 10) {
        run = 0;
        return true;
    }
    return false;
}

bool CoachThrowScores(int choice, int missesInRow) { return choice == 0 || missesInRow > 2; }

std::string ThreeDigits(int n) {
    if (n < 0) return std::to_string(n);
    std::string s = std::to_string(n);
    if (s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

std::string TwoDigits(int n) {
    if (n < 0) return std::to_string(n);
    std::string s = std::to_string(n);
    if (s.size() < 2) s.insert(0, 1, '0');
    return s;
}

std::string RimTimeText(float seconds) {
    // Rounding to whole hundredths first lets 0.999 carry into "1s"; 1.05 becomes 105 and reads
    // "1.05s".
    long hundredths = std::lround(std::fabs(seconds) * 100.0f);
    std::string out = seconds < 0 && hundredths > 0 ? "-" : "";
    if (hundredths / 100 > 0) out += std::to_string(hundredths / 100);
    int frac = static_cast<int>(hundredths % 100);
    if (frac > 0) {
        out += '.';
        out += static_cast<char>('0' + frac / 10);
        if (frac % 10) out += static_cast<char>('0' + frac % 10);
    }
    out += 's';
    return out;
}

// Floor, not truncation, matters below zero: -0.5 gives -1, so a clock showing 2 minus this reads
// 3.
int WholeSeconds(float t) { return static_cast<int>(std::floor(t)); }

std::optional<std::string> HundredthsText(float t) {
    float fraction = t - std::floor(t);
    int n = 100 - static_cast<int>(std::floor(fraction * 100.0f));
    if (n > 98) return std::nullopt;
    return TwoDigits(n);
}

} // namespace modes
