// ArcadeMode: the arcade game and the ladder arcade game (modes/arcade_mode.cpp).
#pragma once

#include "modes/play_mode.h"

class ArcadeMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return true; }
    int hoopTimeAtPlay() const override;
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void results() override;
    void resultsReturn() override;

private:
    void stageEnd();
};
