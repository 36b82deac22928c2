/*
 * Turns play and stop calls into backend calls on the source's own channel, and ends clips by a
 * clock of real seconds. The backend is not asked whether a clip is over: play works out an end
 * time, and update compares the clock with it.
 */
#include "engine/audio.h"

namespace engine {

void AudioSource::Play() {
    if (audio_) audio_->play(*this);
}
void AudioSource::Stop() {
    if (audio_) audio_->stop(*this);
}

AudioSource& Audio::createSource() {
    auto s = std::make_unique<AudioSource>();
    s->audio_ = this;
    // The index in sources_ doubles as the channel; sources are not removed, so no two share one.
    s->channel_ = static_cast<int>(sources_.size());
    sources_.push_back(std::move(s));
    return *sources_.back();
}

void Audio::setClipLength(const std::string& clip, float seconds) {
    for (auto& [name, len] : lengths_)
        if (name == clip) {
            len = seconds;
            return;
        }
    lengths_.emplace_back(clip, seconds);
}

float Audio::lengthOf(const std::string& clip) const {
    for (auto& [name, len] : lengths_)
        if (name == clip) return len;
    return 0;
}

void Audio::play(AudioSource& s) {
    if (s.clip.empty()) return;
    float len = backend_->play(s.channel_, s.clip, s.volume, s.loop);
    // A backend that cannot tell returns -1. A clip without a registered length then gets 0 and,
    // unless looped, does not count as playing.
    if (len < 0) len = lengthOf(s.clip);
    s.playing_ = s.loop || len > 0;
    s.endsAt_ = now_ + len;
    if (history_.size() >= kHistoryLength)
        history_.erase(history_.begin(), history_.begin() + kHistoryLength / 2);
    history_.push_back(s.clip);
}

void Audio::stop(AudioSource& s) {
    backend_->stop(s.channel_);
    s.playing_ = false;
}

void Audio::update(double dt) {
    now_ += dt;
    // Clip lengths are floats and frame times sums of clock differences: a
    // little slack keeps a clip of 0.7 s from lasting a frame longer.
    constexpr double kTolerance = 1e-6;
    for (auto& s : sources_)
        if (s->playing_ && !s->loop && now_ + kTolerance >= s->endsAt_) s->playing_ = false;
}

} // namespace engine
