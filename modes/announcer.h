// The score announcer's rules: which voice line a basket earns (milestones,
// streaks, the buzzer) and the voice for moving ahead of an opponent. Pure
// functions over the announcer state, which lives in vn_core; the callers
// turn the returned voice number into a voice request.
#pragma once

namespace modes {

// References to the announcer fields of vn_core.
struct AnnouncerState {
    int& per10;       // g_n_Voice_Score_Per10: tens of the score last announced
    int& per50;       // g_n_Voice_Score_Per50: fifties of the score last announced
    int& comboShot;   // g_n_5sec_combo_shot: baskets in the current streak
    float& comboTime; // g_f_5sec_combo_time: remaining game time at the streak's first basket
    int& comboSnd;    // g_n_5sec_combo_Snd: which streak voice comes next (0, 1, 2)
    int& multiBeyond; // g_n_Multi_Beyond_Snd: 1 once the lead voice was played
};

inline constexpr int kNoVoice = -1;
// The streak voices, in rotation.
inline constexpr int kStreakVoices[3] = {1, 3, 25};

// The voice a basket earns once the score has been raised to `score` with
// `remain` seconds of game time left; kNoVoice when none. Several rules may
// ask for a voice in one call: the voice request is a one-slot mailbox, so
// the last one asked for is what is returned.
int ScoreVoice(AnnouncerState s, int score, float remain);

// Voice 7 the first time the player moves ahead of `otherTop`; falling
// behind arms it again; equal scores change nothing.
int MultiBeyondVoice(AnnouncerState s, int player, int otherTop);

// Every announcer field back to its start value (start of play).
void ResetAnnouncer(AnnouncerState s);

} // namespace modes
