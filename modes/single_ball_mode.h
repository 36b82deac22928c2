// SingleBallMode: the single-ball game and the ladder single-ball game
// (modes/single_ball_mode.cpp).
#pragma once

#include "modes/play_mode.h"

class SingleBallMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return false; }
    int hoopTimeAtPlay() const override;
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void results() override;
    void resultsReturn() override;

private:
    void basket();
    void rebound();
};
