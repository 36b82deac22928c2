// Shot records: the text a recorded game leaves behind, one entry per scored
// basket, stage "_" time "_" points "@" with nothing between or around
// entries, and the replay of such a record against a live game. Times are
// written and read with the invariant number helpers, never the locale.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// One replayed basket of an opponent's record.
struct cls_BestACProcess {
    int nStage = 0;     // stage of the basket (0 in single-ball games)
    float fTime = 0;    // seconds into the stage (single ball: since play began)
    int nScore = 0;     // its points
    bool bDone = false; // already added to the opponent's score
};

namespace modes {

// Appends one entry: stage "_" time (up to 7 significant digits) "_" points "@".
void AppendShotEntry(std::string& record, int stage, float time, int points);

// Replaces `out` with the entries of `record`. Without any "@" the list stays
// empty. Pieces between "@" without "_", with fewer than three "_"-parts or
// with a part that does not read as its number (a stage below 0, points
// other than 1 to 3) are skipped; parts beyond the third are ignored.
// Returns the number of entries read.
int ParseShotRecord(std::string_view record, std::vector<cls_BestACProcess>& out);

// What one replay frame added to the opponent.
struct ReplayStep {
    int points = 0;  // sum of the entries that fell due
    int entries = 0; // how many fell due
};

// Arcade-type replay: every entry not yet done of `stage` whose time is below
// the stage's elapsed time falls due and is marked done.
ReplayStep ReplayArcade(std::span<cls_BestACProcess> entries, int stage, float stageElapsed);
// Single-ball replay: the same against the total play time, any stage.
ReplayStep ReplaySingleBall(std::span<cls_BestACProcess> entries, float totalTime);

} // namespace modes
