// Audio sources that play clips by name. The backend does the sound: a null
// one headless, the desktop mixer in a window. A source reports itself
// playing for the clip's length (or until stopped, for a loop).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts `clip` on `channel`; returns its length in seconds when known, else -1.
    virtual float play(int channel, const std::string& clip, float volume, bool loop) = 0;
    virtual void stop(int channel) = 0;
};

class NullAudioBackend final : public AudioBackend {
public:
    float play(int, const std::string&, float, bool) override { return -1; }
    void stop(int) override {}
};

class Audio;

class AudioSource {
public:
    std::string clip;
    float volume = 1;
    bool loop = false;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    int channel() const { return channel_; }

private:
    friend class Audio;
    Audio* audio_ = nullptr;
    int channel_ = -1;
    bool playing_ = false;
    double endsAt_ = 0; // on the audio clock, for a clip that is not looped
};

class Audio {
public:
    explicit Audio(std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>())
        : backend_(std::move(backend)) {
        history_.reserve(kHistoryLength); // a clip started in a frame does not grow it
    }
    AudioSource& createSource();
    void setBackend(std::unique_ptr<AudioBackend> b) { backend_ = std::move(b); }
    // Known clip lengths, from the scene file, for backends that cannot tell.
    void setClipLength(const std::string& clip, float seconds);
    // Moves the audio clock on by the real time since the last frame and ends
    // the clips whose length has passed; called as each frame begins, so a
    // clip started during a frame counts from that frame's time.
    void update(double unscaledDelta);
    // Every clip started so far, newest last (headless runs and tests read it).
    const std::vector<std::string>& history() const { return history_; }

private:
    friend class AudioSource;
    void play(AudioSource& s);
    void stop(AudioSource& s);
    float lengthOf(const std::string& clip) const;

    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::unique_ptr<AudioSource>> sources_;
    std::vector<std::pair<std::string, float>> lengths_;
    static constexpr size_t kHistoryLength = 4096; // then the older half goes
    std::vector<std::string> history_;
    double now_ = 0; // real seconds of frames so far
};

} // namespace engine
