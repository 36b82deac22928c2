// The single-player controller's requests to the hoop link's one-slot
// display requests, the sound player's request fields and the shell's
// achievements, and its score announcer.
#include "app/achievements/achievement_screens.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "modes/score_announcer.h"
#include "modes/vn_mode_singleplayer.h"
#include "modes/vn_sfx_music.h"

float vn_mode_singleplayer::frameStep() const { return core_->deltaTime; }

void vn_mode_singleplayer::hoopTime(int seconds) { ble_->g_n_Req_ShowTime = seconds; }
// Each display has its own number and flag, so a score for one never overwrites the other. A
// second call for the same display before the first is picked up replaces the number, and only the
// latest one is left to send.
void vn_mode_singleplayer::hoopScore1(int value) {
    ble_->scoreNum1 = value;
    ble_->g_b_Req_AddScore1 = true;
}
void vn_mode_singleplayer::hoopScore2(int value) {
    ble_->scoreNum2 = value;
    ble_->g_b_Req_AddScore2 = true;
}
void vn_mode_singleplayer::hoopClear() { ble_->g_b_Req_Clear = true; }

void vn_mode_singleplayer::sound(int n) { sfx_->PlaySnd(n); }
void vn_mode_singleplayer::voice(int n) { sfx_->PlayVoice(n); }
// The recorded ID is 1 for game music and 0 for menu music. musicStop leaves it alone, so after a
// stop it still tells which of the two was started last.
void vn_mode_singleplayer::musicGame() {
    sfx_->PlayMusic();
    sfx_->g_n_LastPlayMusicID = 1;
}
void vn_mode_singleplayer::musicMenu() {
    sfx_->RequestMusic(0);
    sfx_->g_n_LastPlayMusicID = 0;
}
void vn_mode_singleplayer::musicStop() { sfx_->StopMusicAll(); }

void vn_mode_singleplayer::achieve(int nType0, int nType1) {
    ACH_Trigger(pgRes_img_reward, pgRes_tex_reward, pgRes_btn_FB, pgRes_btn_TT, nType0, nType1, 1);
}

// Every step that is reached fires, not just the highest: with steps at 10, 20 and 30, a value of
// 25 triggers the first two. Nothing here remembers earlier calls, so calling again with the same
// value asks for the same achievements again.
void vn_mode_singleplayer::achieveMilestones(int value, std::initializer_list<Milestone> steps, int nType0) {
    for (const Milestone& m : steps)
        if (value >= m.atLeast) achieve(nType0, m.nType1);
}

void vn_mode_singleplayer::ACH_Trigger(engine::Image* imgMedal, engine::Text* iLabDesc, engine::Widget* imgFB,
                                       engine::Widget* imgTT, int nType0, int nType1, int nPass) {
    core_->achievements().ACH_Trigger_Queued(imgMedal, iLabDesc, imgFB, imgTT, nType0, nType1, nPass);
}

// The four null widgets stand for the medal picture, its text and the two share buttons, so this
// form suits a caller that has no medal display to fill.
void vn_mode_singleplayer::ACH_Trigger_woGObj(int nType0, int nType1, int nPass) {
    core_->achievements().ACH_Trigger_Queued(nullptr, nullptr, nullptr, nullptr, nType0, nType1, nPass);
}

// The announcer state is vn_core's, so both copies are one: the shell's.
int vn_mode_singleplayer::PlayVoice_Score(int nPlayerScore, float fRemainTime) {
    return core_->announcer().PlayVoice_Score(nPlayerScore, fRemainTime);
}

void vn_mode_singleplayer::PlayVoice_Score_Reset() { core_->announcer().PlayVoice_Score_Reset(); }
