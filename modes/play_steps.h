// The steps of a single-player game: the values of vn_core's
// g_nCountDownStage that the step machine (modes/game_sequence.cpp) runs.
#pragma once

// The step numbers of g_nCountDownStage (the field stays an int: other
// components and scripts read and write it as a number).
namespace play_step {
constexpr int kOver = -1;          // no game (also after the results, 320)
constexpr int kPrepare = 0;        // screen, hoop and counters; then kReady
constexpr int kCountDownFirst = 1; // "5" .. "1": steps 1 to 5
constexpr int kCountDownLast = 5;
constexpr int kStartPlay = 6;
constexpr int kPlay = 99;
constexpr int kStageStartsOver = 280; // arcade: the next stage from kPrepare
constexpr int kTimeUpWait = 290;
constexpr int kResults = 300;
constexpr int kResultsReturn = 310;
constexpr int kResultsLeft = 320;
constexpr int kReady = 777;       // "READY" stands 1.5 s
constexpr int kSecondReady = 888; // the "get ready" call and 1.5 s more
constexpr int kLoggedOut = 999;   // a logout stopped the game

// Step 310 where the player can leave the results: still on them, left
// them (the game is over at once), or their 30 s ran out.
enum class ResultsWait { Running, Left, TimedOut };
} // namespace play_step
