// The challenge games against a recorded opponent (modes/challenge_modes.cpp):
// ChallengeToMode, the arcade game whose record challenges another player
// (game mode 30); OfflineChallengeMode, an arcade game on the challenge
// screen against a replayed record, answering a challenge (3) or
// challenging a ladder player (300); LadderSingleBallChallengeMode, the
// single-ball game against a replayed ladder record (500). They play as the
// arcade and single-ball games do, with steps of their own.
#pragma once

#include <string>

#include "modes/arcade_mode.h"
#include "modes/single_ball_mode.h"

class ChallengeToMode final : public ArcadeMode {
public:
    using ArcadeMode::ArcadeMode;
    float readyWait() const override { return 1.0f; }
    float secondReadyWait() const override { return 1.0f; }
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override {}
    void results() override;
    void resultsReturn() override;
};

class OfflineChallengeMode final : public ArcadeMode {
public:
    using ArcadeMode::ArcadeMode;
    float secondReadyWait() const override { return 1.0f; }
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override;
    void results() override;
    void resultsReturn() override;

    // The steps the challenge screen's games share (3, 300 and 500).
    // Step 0: both players' pictures, names and scores, the stage of an
    // arcade game, "READY" and the stage's call.
    void prepareScreen(bool arcade);
    // The results of a ladder challenge (300, 500) on the result screen
    // `menu`: "Win" queues `post`, the ladder's challenge result; a level or
    // lower score is "Fail".
    void ladderResults(const char* menu, const char* post);

private:
    void answerResults();
};

class LadderSingleBallChallengeMode final : public SingleBallMode {
public:
    using SingleBallMode::SingleBallMode;
    bool secondReady() const override { return true; }
    float secondReadyWait() const override { return 1.0f; }
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override;
    void results() override;
    void resultsReturn() override;
};
