#include "modes/announcer.h"

namespace modes {

int ScoreVoice(AnnouncerState s, int score, float remain) {
    int voice = kNoVoice;
    const int tens = score / 10;
    const int fifties = score / 50;
    // A basket in the last two seconds: the buzzer call, and no milestone
    // call for this score afterwards.
    if (remain < 2.0f) {
        voice = 5;
        s.per50 = fifties;
        s.per10 = tens;
        s.comboShot = 0;
        s.comboTime = 0;
    }
    // Streak: three baskets within five seconds of game time.
    if (s.comboShot == 0) {
        s.comboShot = 1;
        s.comboTime = remain;
    } else if (s.comboShot >= 1 && s.comboTime - remain < 5.0f) {
        ++s.comboShot;
        if (s.comboShot == 3) {
            if (s.comboSnd < 0 || s.comboSnd > 2) s.comboSnd = 0;
            voice = kStreakVoices[s.comboSnd];
            s.comboSnd = (s.comboSnd + 1) % 3;
            s.comboShot = 0;
            s.comboTime = 0;
            s.per50 = fifties;
            s.per10 = tens;
        }
    }
    if (s.comboTime - remain > 5.0f) {
        s.comboShot = 0;
        s.comboTime = 0;
    }
    // Milestones: every fifty points by name, every ten with one call.
    if (score >= 50 && fifties != s.per50) {
        s.per50 = fifties;
        voice = 14 + fifties;
        s.per10 = tens;
    } else if (score > 9 && tens != s.per10) {
        s.per10 = tens;
        voice = 4;
    }
    return voice;
}

int MultiBeyondVoice(AnnouncerState s, int player, int otherTop) {
    if (otherTop < player && s.multiBeyond == 0) {
        s.multiBeyond = 1;
        return 7;
    }
    if (player < otherTop) s.multiBeyond = 0;
    return kNoVoice;
}

void ResetAnnouncer(AnnouncerState s) {
    s.per10 = 0;
    s.per50 = 0;
    s.comboShot = 0;
    s.comboTime = 0;
    s.comboSnd = 0;
    s.multiBeyond = 0;
}

} // namespace modes
