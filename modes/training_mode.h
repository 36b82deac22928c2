// TrainingMode: the training duel against the coach (modes/training_mode.cpp).
#pragma once

#include "modes/play_mode.h"

// A forward declaration is enough, because the class only returns a reference to this type.
struct clsDat_Training;

class TrainingMode final : public PlayMode {
public:
    using PlayMode::PlayMode;
    bool secondReady() const override { return false; }
    int hoopTimeAtPlay() const override;
    void prepare() override;
    void startPlay() override;
    void play() override;
    void shots() override;
    void timeUpWait() override;
    void results() override;
    void resultsReturn() override;

private:
    // The reference points into vn_core's level table, so it must not be kept across a change to
    // that table's size.
    const clsDat_Training& currentLevel() const;
    void coachThrow();
    void verdict();
};
