// PlayMode: one single-player game as the steps of the shared sequence that
// differ between the games. vn_mode_singleplayer's step machine
// (modes/game_sequence.cpp) runs a mode's handlers by vn_core's
// g_nCountDownStage; the modes are ArcadeMode, SingleBallMode and
// TrainingMode, each in its own file, and the challenge games built on the
// first two (modes/challenge_modes.h).
#pragma once

#include "modes/play_steps.h"

class vn_mode_singleplayer;

class PlayMode {
public:
    explicit PlayMode(vn_mode_singleplayer& sp) : sp_(sp) {}
    virtual ~PlayMode() = default;
    PlayMode(const PlayMode&) = delete;
    PlayMode& operator=(const PlayMode&) = delete;

    // After "READY", the "get ready" call and 1.5 s more (step kSecondReady).
    virtual bool secondReady() const = 0;
    // How long "READY" stands (step kReady), and the step after the call.
    virtual float readyWait() const { return 1.5f; }
    virtual float secondReadyWait() const { return 1.5f; }
    // The hoop's time display when play begins.
    virtual int hoopTimeAtPlay() const = 0;

    virtual void prepare() = 0;       // play_step::kPrepare, then kReady
    virtual void startPlay() = 0;     // kStartPlay
    virtual void play() = 0;          // kPlay: clock, texts, the end of time
    virtual void shots() = 0;         // kPlay, after the step: baskets and rim hits
    virtual void timeUpWait();        // kTimeUpWait: the shared wait unless a mode differs
    virtual void results() = 0;       // kResults, after 2 s
    virtual void resultsReturn() = 0; // kResultsReturn

protected:
    vn_mode_singleplayer& sp_;
};
