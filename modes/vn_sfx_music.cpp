#include "modes/vn_sfx_music.h"

#include "app/vn_core.h"
#include "engine/engine.h"

void vn_sfx_music::Bind(engine::SceneBinder& b) {
    core_ = engine().component<vn_core>();
    if (!core_) b.fail("the scene has no vn_core for the sound settings");
    auto& audio = engine().audio();
    size_t used = 0;
    auto fill = [&](std::vector<engine::AudioSource*>& list, std::string_view group, bool loop) {
        list.clear();
        for (auto& clip : b.scene().clips(group)) {
            if (used == pool_.size()) pool_.push_back(&audio.createSource());
            engine::AudioSource* s = pool_[used++];
            s->Stop();
            s->clip = clip.name;
            s->loop = loop;
            list.push_back(s);
        }
    };
    fill(g_ar_SFX, "sfx", false);
    fill(g_ar_Voice, "voice", false);
    fill(g_ar_Music, "music", true);
}

void vn_sfx_music::RegisterFields(engine::Inspector& in) {
    in.add("vn_sfx_music.g_nReqPlay_SFX_static", &g_nReqPlay_SFX_static);
    in.add("vn_sfx_music.g_nReqPlay_Voice_static", &g_nReqPlay_Voice_static);
    in.add("vn_sfx_music.g_nReqPlay_Music_static", &g_nReqPlay_Music_static);
    in.add("vn_sfx_music.g_n_LastPlayMusicID", &g_n_LastPlayMusicID);
}

bool vn_sfx_music::soundOn() const { return core_ && core_->g_n_SoundPlayAllow == 1; }
bool vn_sfx_music::musicOn() const { return core_ && core_->g_n_MusicPlayAllow == 1; }

engine::AudioSource* vn_sfx_music::at(const std::vector<engine::AudioSource*>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

void vn_sfx_music::startTrack(int play, int stop) {
    if (auto* s = at(g_ar_Music, stop); s && s->isPlaying()) s->Stop();
    if (auto* s = at(g_ar_Music, play); s && !s->isPlaying()) s->Play();
}

// The kept track is the one last asked for (g_n_LastPlayMusicID), not the
// pending request: the request is cleared in the frame it is served, so it
// would name the menu track between requests and cut the game track off a
// frame after play began. Keeping only acts while some track plays, so a
// stop of all music stays stopped until the next music request.
void vn_sfx_music::keepMusic() {
    // A game left without its return to the menus (its results closed by
    // the back button) leaves the game track named and all music stopped.
    // Once no game runs the menus' music is the one meant, and it starts.
    if (g_n_LastPlayMusicID == 1 && core_ && core_->g_n_GameMode == -1) {
        g_n_LastPlayMusicID = 0;
        if (musicOn() && g_nReqPlay_Music_static == -1) g_nReqPlay_Music_static = 0;
    }
    if (!musicOn()) return;
    bool anyPlaying = false;
    for (auto* s : g_ar_Music)
        anyPlaying = anyPlaying || s->isPlaying();
    if (!anyPlaying) return;
    const bool game = g_n_LastPlayMusicID == 1;
    const int wanted = game ? kGameTrack : kMenuTrack;
    auto* w = at(g_ar_Music, wanted);
    if (w && !w->isPlaying()) startTrack(wanted, game ? kMenuTrack : kGameTrack);
}

void vn_sfx_music::Update() {
    // 1.
    keepMusic();
    // 2. Sound effect.
    if (g_nReqPlay_SFX_static >= 0) {
        if (soundOn())
            if (auto* s = at(g_ar_SFX, g_nReqPlay_SFX_static)) s->Play();
        g_nReqPlay_SFX_static = -1;
    }
    // 3. Stop all music.
    if (g_nReqPlay_Music_static == kStopAllMusic) {
        for (auto* s : g_ar_Music)
            s->Stop();
        g_nReqPlay_Music_static = -1;
    }
    // 4. A track.
    if (g_nReqPlay_Music_static >= 0) {
        if (musicOn()) {
            if (g_nReqPlay_Music_static == 1)
                startTrack(kGameTrack, kMenuTrack);
            else
                startTrack(kMenuTrack, kGameTrack);
        }
        g_nReqPlay_Music_static = -1;
    }
    // 5. Voice.
    if (g_nReqPlay_Voice_static >= 0) {
        if (soundOn())
            if (auto* s = at(g_ar_Voice, g_nReqPlay_Voice_static)) s->Play();
        g_nReqPlay_Voice_static = -1;
    }
}

void vn_sfx_music::PlaySnd(int nID) {
    g_nReqPlay_SFX_static = nID;
    engine().log().line("play sound " + std::to_string(nID));
}

void vn_sfx_music::PlayVoice(int nID) {
    if (core_ && core_->g_n_SoundPlayAllow != 0) g_nReqPlay_Voice_static = nID;
}

void vn_sfx_music::PlayMusic() {
    if (core_ && core_->g_n_MusicPlayAllow != 0) g_nReqPlay_Music_static = 1;
}

void vn_sfx_music::StopMusicAll() { g_nReqPlay_Music_static = kStopAllMusic; }

void vn_sfx_music::StopSndAll() {
    for (auto* s : g_ar_SFX)
        s->Stop();
}

void vn_sfx_music::StopSnd(int nID) {
    if (auto* s = at(g_ar_SFX, nID)) s->Stop();
}

engine::Routine vn_sfx_music::IE_PlaySND(int nID) {
    if (soundOn())
        if (auto* s = at(g_ar_SFX, nID)) s->Play();
    co_await engine::NextFrame{};
}

engine::Routine vn_sfx_music::IE_PlayVoice(int nID) {
    if (soundOn())
        if (auto* s = at(g_ar_Voice, nID)) s->Play();
    co_await engine::NextFrame{};
}
