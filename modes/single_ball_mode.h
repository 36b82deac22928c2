// SingleBallMode: the single-ball game and the ladder single-ball game
// (modes/single_ball_mode.cpp), and the single-ball play the ladder
// challenge against a replay shares with them.
#pragma once

#include <string>

#include "modes/play_mode.h"

class SingleBallMode : public PlayMode {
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

protected:
    // Step 6: play begins with the rim hits and the clean-basket run cleared.
    void startShots();
    // Step 99's shot clock, after the score texts: the game's total time, the
    // clock texts, the hoop's seconds, the bar, and time's up at 3 s.
    void runClock();
    // Step 99's baskets into `record`, rim hits and the rebound window.
    // `againstReplay` (the challenge screen) shows no rebound indicator,
    // logs no rebound basket and calls the score with the whole shot clock.
    void takeShots(std::string& record, bool againstReplay);

private:
    void basket(std::string& record, bool againstReplay);
    void rebound(bool showIndicator);
};
