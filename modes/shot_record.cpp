/*
 * Turns scored baskets into a text record and plays such a record back as an opponent. Entries are
 * appended one by one, parsed into a list, and the replay functions then collect the points that
 * have fallen due as the caller's clock grows. The done marks in that list carry the progress
 * between calls, so the same list must be passed each time.
 */
#include "modes/shot_record.h"

#include "platform/text/invariant_number.h"

namespace modes {

void AppendShotEntry(std::string& record, int stage, float time, int points) {
    record += std::to_string(stage);
    record += '_';
    record += platform::text::formatFloat7(time);
    record += '_';
    record += std::to_string(points);
    record += '@';
}

namespace {

// The next "_"-separated part of `piece` from `pos`, or an empty view past the end.
std::string_view nextPart(std::string_view piece, size_t& pos, bool& more) {
    size_t end = piece.find('_', pos);
    std::string_view part =
        piece.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    more = end != std::string_view::npos;
    // At the end pos stays at piece.size(), where substr still yields an empty view instead of
    // throwing.
    pos = more ? end + 1 : piece.size();
    return part;
}

} // namespace

int ParseShotRecord(std::string_view record, std::vector<cls_BestACProcess>& out) {
    out.clear();
    if (record.find('@') == std::string_view::npos) return 0;
    size_t start = 0;
    while (start <= record.size()) {
        size_t at = record.find('@', start);
        std::string_view piece =
            record.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        // Going one past the size ends the loop. After a closing "@" start equals the size, which
        // gives one last empty piece that the next test skips.
        start = at == std::string_view::npos ? record.size() + 1 : at + 1;
        if (piece.find('_') == std::string_view::npos) continue;
        size_t pos = 0;
        bool more1 = false, more2 = false, more3 = false;
        std::string_view a = nextPart(piece, pos, more1);
        if (!more1) continue;
        std::string_view b = nextPart(piece, pos, more2);
        if (!more2) continue;
        std::string_view c = nextPart(piece, pos, more3);
        auto stage = platform::text::parseIntStrict(a);
        auto time = platform::text::parseFloatInvariant(b);
        auto points = platform::text::parseIntStrict(c);
        // A basket is worth 1 to 3 in every game; any other value would only
        // let a hostile record overflow the opponent's score.
        if (!stage || !time || !points || *stage < 0 || *points < 1 || *points > 3) continue;
        // Entries start as not done, so parsing again restarts the replay.
        out.push_back({*stage, *time, *points, false});
    }
    return static_cast<int>(out.size());
}

ReplayStep ReplayArcade(std::span<cls_BestACProcess> entries, int stage, float stageElapsed) {
    ReplayStep r;
    for (auto& e : entries) {
        // An entry timed exactly at stageElapsed waits for a later call.
        if (e.bDone || e.nStage != stage || !(e.fTime < stageElapsed)) continue;
        e.bDone = true;
        r.points += e.nScore;
        ++r.entries;
    }
    return r;
}

// totalTime has to keep growing over the whole game, as g_f_Time_LDSB does when SingleBallMode
// records an entry; the shot clock returns to 0 with each basket.
ReplayStep ReplaySingleBall(std::span<cls_BestACProcess> entries, float totalTime) {
    ReplayStep r;
    for (auto& e : entries) {
        if (e.bDone || !(e.fTime < totalTime)) continue;
        e.bDone = true;
        r.points += e.nScore;
        ++r.entries;
    }
    return r;
}

} // namespace modes
