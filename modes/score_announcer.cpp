// vn_core's score announcer, on the announcer state vn_core holds.
#include "modes/score_announcer.h"

#include "app/vn_core.h"
#include "engine/engine.h"
#include "modes/announcer.h"
#include "modes/vn_sfx_music.h"

namespace {
modes::AnnouncerState announcerOf(vn_core& c) {
    // The values are matched by position, so their order must follow AnnouncerState.
    return {c.g_n_Voice_Score_Per10, c.g_n_Voice_Score_Per50, c.g_n_5sec_combo_shot,
            c.g_f_5sec_combo_time,   c.g_n_5sec_combo_Snd,    c.g_n_Multi_Beyond_Snd};
}
} // namespace

int ScoreAnnouncer::PlayVoice_Score(int nPlayerScore, float fRemainTime) {
    // The rule is evaluated before the sound player is looked up, so a missing player costs only
    // the voice. The return value is 0 either way and does not tell whether one played.
    int v = modes::ScoreVoice(announcerOf(core_), nPlayerScore, fRemainTime);
    if (v != modes::kNoVoice)
        if (auto* sfx = core_.engine().component<vn_sfx_music>()) sfx->PlayVoice(v);
    return 0;
}

void ScoreAnnouncer::PlayVoice_Score_Reset() { modes::ResetAnnouncer(announcerOf(core_)); }

// Takes the same path as PlayVoice_Score, with the other side's top score in place of the
// remaining time.
int ScoreAnnouncer::PlayVoice_Multi_Beyond(int nPlayerScore, int nOtherTop) {
    int v = modes::MultiBeyondVoice(announcerOf(core_), nPlayerScore, nOtherTop);
    if (v != modes::kNoVoice)
        if (auto* sfx = core_.engine().component<vn_sfx_music>()) sfx->PlayVoice(v);
    return 0;
}
