/*
 * Plays sound clips by name on SDL_mixer channels. play() turns a name into a path with fileOf(),
 * gets the decoded clip from the cache in Impl, sets the channel's volume, starts it and returns
 * the clip's length in seconds, or -1 on failure. The constructor alone decides whether there is a
 * device: if opening fails, the open flag stays false, and play(), stop() and the destructor
 * return early on it.
 */
#include "frontend/desktop/sdl_audio.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "frontend/desktop/sdl_handles.h"

namespace desktop {

struct SdlMixerBackend::Impl {
    std::filesystem::path root;
    LogFn log;
    bool open = false;
    int channels = 0;
    int frequency = 0;
    int bytesPerFrame = 0;
    std::unordered_map<std::string, ChunkPtr> chunks;
    std::unordered_set<std::string> missing; // clips already reported

    // Successes and failures are both remembered by clip name, so a clip is loaded once and a bad
    // one is logged once, not at each play. The returned pointer belongs to the cache.
    Mix_Chunk* chunk(const std::string& clip, const std::filesystem::path& file) {
        if (auto it = chunks.find(clip); it != chunks.end()) return it->second.get();
        if (missing.count(clip)) return nullptr;
        ChunkPtr c(file.empty() ? nullptr : Mix_LoadWAV(file.c_str()));
        if (!c) {
            missing.insert(clip);
            log("sound \"" + clip + "\" cannot be played" +
                (file.empty() ? ": no file" : ": " + std::string(Mix_GetError())));
            return nullptr;
        }
        return chunks.emplace(clip, std::move(c)).first->second.get();
    }
};

SdlMixerBackend::SdlMixerBackend(std::filesystem::path resourceRoot, LogFn log)
    : impl_(std::make_unique<Impl>()) {
    impl_->root = std::move(resourceRoot);
    impl_->log = log ? std::move(log) : [](const std::string&) {};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        impl_->log(std::string("no audio device (") + SDL_GetError() + "): sound is silent");
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        impl_->log(std::string("no audio device (") + Mix_GetError() + "): sound is silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    int ch = 0;
    Mix_QuerySpec(&impl_->frequency, &format, &ch);
    // Bytes for one sample on all channels: 16-bit stereo gives 2 * 16 / 8 = 4. The device may
    // differ from what was asked, hence the query; the floor of 1 keeps play() from dividing by
    // zero.
    impl_->bytesPerFrame = std::max(1, ch * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
    impl_->open = true;
    impl_->channels = Mix_AllocateChannels(16);
}

SdlMixerBackend::~SdlMixerBackend() {
    if (!impl_->open) return;
    Mix_HaltChannel(-1);
    // Chunks must be freed while the mixer is still open, and only after the channels playing them
    // are halted.
    impl_->chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerBackend::deviceOpen() const { return impl_->open; }

std::filesystem::path SdlMixerBackend::fileOf(const std::string& clip) const {
    if (clip.empty() || clip.find('\0') != std::string::npos) return {};
    std::filesystem::path rel(clip);
    if (rel.is_absolute()) return {};
    for (auto& part : rel)
        if (part == "..") return {};
    // "sound/sfx_00" names a file under the resource folder; a bare name is
    // looked for in its sound/ folder.
    for (const auto& base : {impl_->root, impl_->root / "sound"}) {
        for (const char* ext : {".wav", ".ogg"}) {
            auto p = base / (clip + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec)) return p;
        }
    }
    return {};
}

float SdlMixerBackend::play(int channel, const std::string& clip, float volume, bool loop) {
    if (!impl_->open || channel < 0) return -1;
    Mix_Chunk* c = impl_->chunk(clip, fileOf(clip));
    if (!c) return -1;
    // Grows with spare room: channel 20 allocates 28 channels.
    if (channel >= impl_->channels) impl_->channels = Mix_AllocateChannels(channel + 8);
    const float gain = loop ? kMusicGain : kEffectGain;
    // An effect at full volume gets 1.0 * 0.35 * 128 = 44.8, rounded to 45.
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * gain * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) return -1;
    if (impl_->frequency <= 0) return -1;
    // Seconds: 176400 bytes at 4 bytes per frame and 44100 Hz is 1.
    return static_cast<float>(c->alen) / static_cast<float>(impl_->bytesPerFrame * impl_->frequency);
}

void SdlMixerBackend::stop(int channel) {
    if (impl_->open && channel >= 0 && channel < impl_->channels) Mix_HaltChannel(channel);
}

} // namespace desktop
