// vn_sfx_music: the sound player. Every part of the app asks for audio by
// writing a number into one of three one-slot request fields (a later
// request before the next frame replaces an earlier one); this component
// serves them once per frame in its frame work, in this order: music
// keeping, the sound effect, a stop of all music, a music track, the voice.
// The clip lists come from the scene's "audio" groups ("sfx", "voice",
// "music"; music index 0 is the game track, 1 the menu track) and play
// through the engine's audio sources. Reads the sound and music settings of
// vn_core (g_n_SoundPlayAllow, g_n_MusicPlayAllow).
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
}
class vn_core;

// Class-level state: survives a scene reload.
struct vn_sfx_music_static {
    int g_nReqPlay_SFX_static = -1;   // index into g_ar_SFX; -1 none
    int g_nReqPlay_Voice_static = -1; // index into g_ar_Voice; -1 none
    // 1 game track, any other value from 0 up the menu track, -99 stop all
    // music, -1 none.
    int g_nReqPlay_Music_static = -1;
    // The music last asked for (1 game track, 0 menu track). It also names
    // the track the music keeping holds on to.
    int g_n_LastPlayMusicID = 0;
};

class vn_sfx_music : public engine::Component, public vn_sfx_music_static {
public:
    static constexpr int kGameTrack = 0; // index in g_ar_Music
    static constexpr int kMenuTrack = 1;
    static constexpr int kStopAllMusic = -99;

    std::string_view typeName() const override { return "vn_sfx_music"; }
    void Bind(engine::SceneBinder& b) override;
    void RegisterFields(engine::Inspector& in) override;
    void Update() override;

    // Requests.
    // The raw request slots for the parts of the app that write a value
    // directly (kStopAllMusic, a track, -99 for no sound effect).
    void RequestMusic(int value) { g_nReqPlay_Music_static = value; }
    void RequestSound(int value) { g_nReqPlay_SFX_static = value; }
    void PlaySnd(int nID);
    void PlayVoice(int nID);
    void PlayMusic();
    void StopMusicAll();
    // Direct control of the effect players.
    void StopSndAll();
    void StopSnd(int nID);
    // Resumable forms: play on the first step, end on the next.
    engine::Routine IE_PlaySND(int nID);
    engine::Routine IE_PlayVoice(int nID);

    // The players, one per clip of the scene's lists.
    std::vector<engine::AudioSource*> g_ar_SFX;
    std::vector<engine::AudioSource*> g_ar_Voice;
    std::vector<engine::AudioSource*> g_ar_Music;

private:
    bool soundOn() const;
    bool musicOn() const;
    void keepMusic();
    void startTrack(int play, int stop);
    static engine::AudioSource* at(const std::vector<engine::AudioSource*>& list, int index);

    vn_core* core_ = nullptr;
    // Sources are owned by the engine's audio and outlive a scene reload;
    // a reload points the same players at the new lists' clips.
    std::vector<engine::AudioSource*> pool_;
};
