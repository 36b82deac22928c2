// vn_sfx_music: the sound player. Every part of the app asks for audio by
// writing a number into one of three one-slot request fields; this component
// serves them once per frame (the serving arrives with the play modes).
#pragma once

#include "engine/component.h"
#include "engine/inspector.h"

struct vn_sfx_music_static {
    int g_nReqPlay_SFX_static = -1;
    int g_nReqPlay_Voice_static = -1;
    int g_nReqPlay_Music_static = -1;
    int g_n_LastPlayMusicID = 0;
};

class vn_sfx_music : public engine::Component, public vn_sfx_music_static {
public:
    std::string_view typeName() const override { return "vn_sfx_music"; }
    void RegisterFields(engine::Inspector& in) override {
        in.add("vn_sfx_music.g_nReqPlay_SFX_static", &g_nReqPlay_SFX_static);
        in.add("vn_sfx_music.g_nReqPlay_Voice_static", &g_nReqPlay_Voice_static);
        in.add("vn_sfx_music.g_nReqPlay_Music_static", &g_nReqPlay_Music_static);
        in.add("vn_sfx_music.g_n_LastPlayMusicID", &g_n_LastPlayMusicID);
    }
};
