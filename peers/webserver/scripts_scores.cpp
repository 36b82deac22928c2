// Score scripts: the last and best score of a game kind, and the recorded
// best arcade game, whose score the server reads from the record itself.
#include <algorithm>

#include "peers/webserver/scripts.h"
#include "peers/webserver/shot_record.h"

namespace webserver {
namespace {

Outcome postScore(Backend& b, const Request& r) {
    Reply reply{"POSTSCORE", {}};
    const std::string& kind = r["Type"];
    const auto last = r.integer("last");
    const auto high = r.integer("high");
    if (!last || !high) return failure(400, "malformed field");
    if ((kind != kScoreArcade && kind != kScoreSingleBall && kind != kScoreChallenge) || *last < 0 ||
        *high < 0)
        return success(reply.add(Record().text("Invalid")));
    const StoreResult res = b.store.postScore(r["GID"], kind, *last, std::max(*last, *high), b.now());
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(reply.add(Record().text("Done0")));
}

Outcome postBestArcade(Backend& b, const Request& r) {
    Reply reply{"POSTBESTAC", {}};
    const std::string& record = r["BestAC"];
    const auto score = shotRecordScore(record);
    if (!score) return success(reply.add(Record().text("Invalid")));
    bool replaced = false;
    const StoreResult res = b.store.postBestArcade(r["GID"], record, *score, b.now(), &replaced);
    if (res != StoreResult::Ok) return storeFailure(res);
    // Done0: the record is the player's best game now; Done1: a better one is kept.
    return success(reply.add(Record().text(replaced ? "Done0" : "Done1")));
}

} // namespace

void addScoreScripts(ScriptTable& t) {
    t.add("postscore_T3.php", {{{"username", kNameBytes},
                                {"GID", kIdBytes},
                                {"Type", 8},
                                {"last", kIntBytes},
                                {"high", kIntBytes},
                                {"hash", kHashBytes}},
                               {"GID"},
                               postScore,
                               Access::OwnSession});
    t.add("postbestac_T2.php",
          {{{"username", kNameBytes}, {"GID", kIdBytes}, {"BestAC", 48 * 1024}, {"hash", kHashBytes}},
           {"GID"},
           postBestArcade,
           Access::OwnSession});
}

} // namespace webserver
