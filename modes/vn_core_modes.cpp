// vn_core's members that belong to the play modes: the shell's arcade start
// and its copy of the score announcer, on the announcer state vn_core holds.
#include "app/vn_core.h"
#include "engine/engine.h"
#include "modes/announcer.h"
#include "modes/vn_mode_singleplayer.h"
#include "modes/vn_sfx_music.h"

namespace {
modes::AnnouncerState announcerOf(vn_core& c) {
    return {c.g_n_Voice_Score_Per10, c.g_n_Voice_Score_Per50, c.g_n_5sec_combo_shot,
            c.g_f_5sec_combo_time,   c.g_n_5sec_combo_Snd,    c.g_n_Multi_Beyond_Snd};
}
} // namespace

void vn_core::onClick_SinglePlayer_Arcade() {
    if (auto* sp = engine().component<vn_mode_singleplayer>()) sp->StartArcade(false, false);
}

int vn_core::PlayVoice_Score(int nPlayerScore, float fRemainTime) {
    int v = modes::ScoreVoice(announcerOf(*this), nPlayerScore, fRemainTime);
    if (v != modes::kNoVoice)
        if (auto* sfx = engine().component<vn_sfx_music>()) sfx->PlayVoice(v);
    return 0;
}

void vn_core::PlayVoice_Score_Reset() { modes::ResetAnnouncer(announcerOf(*this)); }

int vn_core::PlayVoice_Multi_Beyond(int nPlayerScore, int nOtherTop) {
    int v = modes::MultiBeyondVoice(announcerOf(*this), nPlayerScore, nOtherTop);
    if (v != modes::kNoVoice)
        if (auto* sfx = engine().component<vn_sfx_music>()) sfx->PlayVoice(v);
    return 0;
}
