// The challenge games against a recorded opponent (modes/challenge_modes.cpp):
// ChallengeToMode, the arcade game whose record challenges another player
// (game mode 30); OfflineChallengeMode, an arcade game on the challenge
// screen against a replayed record, answering a challenge (3) or
// challenging a ladder player (300); LadderSingleBallChallengeMode, the
// single-ball game against a replayed ladder record (500).
#pragma once

#include <string>

#include "modes/play_mode.h"

class ChallengeToMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return true; }
    float readyWait() const override { return 1.0f; }
    float secondReadyWait() const override { return 1.0f; }
    int hoopTimeAtPlay() const override;
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override {}
    void results() override;
    void resultsReturn() override;
    // A basket of the challenge games' arcade play, when the hoop reported
    // one: its sound, its points by the stage clock, its entry appended to
    // `record` (and the log), the score voice. False when there was none.
    static bool scoreBasket(vn_mode_singleplayer& sp, std::string& record);
};

class OfflineChallengeMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return true; }
    float secondReadyWait() const override { return 1.0f; }
    int hoopTimeAtPlay() const override;
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override;
    void results() override;
    void resultsReturn() override;
    // The results of a ladder challenge (300, 500): "Win" queues `post`, the
    // ladder's challenge result; a level or lower score is "Fail".
    void ladderResults(const char* post);

private:
    void answerResults();
};

class LadderSingleBallChallengeMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return true; }
    float secondReadyWait() const override { return 1.0f; }
    int hoopTimeAtPlay() const override { return 3; }
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override;
    void results() override;
    void resultsReturn() override;

private:
    void basket();
    void rebound();
};
