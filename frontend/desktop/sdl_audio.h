// The desktop's audio backend: SDL_mixer plays the clips the app's audio
// sources ask for, from WAV (or OGG) files under the resource folder's
// sound/ (a clip "sfx_swish" is sound/sfx_swish.wav). Looped clips (the
// music) repeat until stopped. The mix keeps headroom: music and effects
// play below full scale, so the music with an effect and a voice on top
// of it never clips, even where the peaks of all three meet. Without an audio device, or for a clip with
// no file, it stays silent and writes one log line; it never fails.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace desktop {

class SdlMixerBackend final : public engine::AudioBackend {
public:
    using LogFn = std::function<void(const std::string&)>;
    SdlMixerBackend(std::filesystem::path resourceRoot, LogFn log);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    bool deviceOpen() const;

    // Share of full scale a clip plays at (times its source's volume): the
    // music lower, as it plays under everything else.
    static constexpr float kMusicGain = 0.2f;
    static constexpr float kEffectGain = 0.35f;

    float play(int channel, const std::string& clip, float volume, bool loop) override;
    void stop(int channel) override;

    // The file a clip name stands for, or empty when there is none or the
    // name tries to leave the resource folder.
    std::filesystem::path fileOf(const std::string& clip) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace desktop
