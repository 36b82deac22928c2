// The desktop's audio backend: SDL_mixer plays the clips the app's audio
// sources ask for, from WAV (or OGG) files under the resource folder's
// sound/ (a clip "sfx_swish" is sound/sfx_swish.wav). Looped clips (the
// music) repeat until stopped. Without an audio device, or for a clip with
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
