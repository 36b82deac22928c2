// The SDL_mixer backend on SDL's dummy audio driver: clips by resource
// name, their lengths, and silence (never a failure) for what cannot play.
#include "frontend/desktop/sdl_audio.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/engine/engine_fixture.h"

namespace {

// A mono 16-bit PCM WAV file of `seconds` of silence.
std::string wav(int rate, double seconds) {
    uint32_t samples = static_cast<uint32_t>(rate * seconds);
    uint32_t data = samples * 2;
    std::string s;
    auto u32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    s += "RIFF";
    u32(36 + data);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    s += "data";
    u32(data);
    s.append(data, '\0');
    return s;
}

TEST(SdlMixerBackend, PlaysClipsByResourceNameAndStaysSilentForTheRest) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    enginetest::TempDir dir;
    dir.write("res/sound/sfx_00.wav", wav(22050, 0.5));
    dir.write("res/sound/broken.wav", "RIFF nonsense");
    dir.write("secret.wav", wav(22050, 0.1)); // beside the resource folder, not in it
    std::vector<std::string> log;
    desktop::SdlMixerBackend audio(dir.path() / "res", [&](const std::string& l) { log.push_back(l); });
    ASSERT_TRUE(audio.deviceOpen()) << (log.empty() ? "" : log.front());

    EXPECT_EQ(audio.fileOf("sound/sfx_00"), dir.path() / "res" / "sound" / "sfx_00.wav");
    EXPECT_EQ(audio.fileOf("sfx_00"), dir.path() / "res" / "sound" / "sfx_00.wav")
        << "bare names are in sound/";
    for (const char* outside : {"../secret", "sound/../../secret", "/etc/passwd", ""})
        EXPECT_TRUE(audio.fileOf(outside).empty()) << outside;

    EXPECT_NEAR(audio.play(0, "sound/sfx_00", 1, false), 0.5, 0.01);
    EXPECT_NEAR(audio.play(40, "sound/sfx_00", 0.5f, true), 0.5, 0.01) << "channels grow on demand";
    audio.stop(40);
    audio.stop(1000); // never used: nothing happens

    log.clear();
    EXPECT_LT(audio.play(1, "sound/missing", 1, false), 0);
    EXPECT_LT(audio.play(1, "sound/missing", 1, false), 0);
    EXPECT_LT(audio.play(2, "sound/broken", 1, false), 0);
    EXPECT_LT(audio.play(3, "../secret", 1, false), 0);
    EXPECT_EQ(log.size(), 3u) << "one line per clip that cannot play";
}

} // namespace

namespace {

// A mono 16-bit WAV of a square wave at full scale.
std::string loudWav(int rate, double seconds, int period) {
    std::string s = wav(rate, seconds);
    const size_t header = 44;
    for (size_t i = header; i + 1 < s.size(); i += 2) {
        const int16_t v = ((i - header) / 2 / static_cast<size_t>(period)) % 2 ? -32767 : 32767;
        std::memcpy(&s[i], &v, 2);
    }
    return s;
}

int g_peak = 0;

void recordPeak(void*, Uint8* stream, int len) {
    for (int i = 0; i + 1 < len; i += 2) {
        int16_t v;
        std::memcpy(&v, stream + i, 2);
        g_peak = std::max(g_peak, std::abs(static_cast<int>(v)));
    }
}

} // namespace

// Music with an effect and a voice on top, all three at full scale with
// their peaks together: the mix stays below full scale. What the device
// gets is read back from the mixer's output.
TEST(SdlMixerBackend, MusicEffectAndVoiceTogetherDoNotClip) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    enginetest::TempDir dir;
    dir.write("res/sound/music.wav", loudWav(22050, 1.0, 50));
    dir.write("res/sound/sfx.wav", loudWav(22050, 1.0, 50));
    dir.write("res/sound/voice.wav", loudWav(22050, 1.0, 50));
    desktop::SdlMixerBackend audio(dir.path() / "res", nullptr);
    ASSERT_TRUE(audio.deviceOpen());
    g_peak = 0;
    Mix_SetPostMix(recordPeak, nullptr);
    audio.play(0, "music", 1, true);
    audio.play(1, "sfx", 1, false);
    audio.play(2, "voice", 1, false);
    for (int i = 0; i < 100 && g_peak == 0; ++i)
        SDL_Delay(10);
    SDL_Delay(100);
    SDL_LockAudio();
    const int peak = g_peak;
    SDL_UnlockAudio();
    Mix_SetPostMix(nullptr, nullptr);
    ASSERT_GT(peak, 0) << "the mix was heard";
    EXPECT_LT(peak, 32767 * 0.95) << "no clipping";
    EXPECT_GT(peak, 32767 * 0.5) << "and not needlessly quiet";
}
