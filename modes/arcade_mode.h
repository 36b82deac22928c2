// ArcadeMode: the arcade game and the ladder arcade game (modes/arcade_mode.cpp),
// and the arcade play the challenge games share with them.
#pragma once

#include <optional>
#include <string>

#include "modes/play_mode.h"

class ArcadeMode : public PlayMode {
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

protected:
    // Step 0 on the game screen: the stage, the score with the `best` and
    // `last` scores beside it, the stage's call and "READY".
    void prepareGameScreen(int best, int last);
    // Step 99's stage clock: the clock texts, the hoop's seconds, the clock
    // run on by `speed`, the bar and the last quarter's call. True once the
    // stage's time is up.
    bool runClock(float speed);
    // A passed stage: the next one starts over from step 280 with the clock
    // texts full; `resetDisplays` fills the bar and clears the hoop's
    // displays too (not on the challenge screen, whose display 1 keeps the
    // opponent's score).
    void passStage(bool resetDisplays);
    // A basket, when the hoop reported one: its sound, its points by the
    // stage clock (times `multiple`) on the score, its entry appended to
    // `record` (and to the log when `logEntry`), the score call. The points
    // added, or nothing when there was no basket.
    std::optional<int> scoreBasket(std::string& record, int multiple, bool logEntry);

private:
    void stageEnd();
};
