// Ladder scripts: a player's entry per game type ("AC" arcade, "SB" single
// ball) with its recorded game and the rank it reaches, a won ladder
// challenge against a real ladder entry, and the player's ladder state.
#include "peers/webserver/scripts.h"
#include "peers/webserver/shot_record.h"

namespace webserver {
namespace {

constexpr std::size_t kRecordBytes = 48 * 1024;

// Shared by both game types: kind picks the ladder in the store and marker heads the reply. The
// store saves the entry and reports the rank through the last argument, which is sent after
// "Done0".
Outcome entry(Backend& b, const Request& r, std::string_view kind, const char* marker) {
    const auto score = r.integer("Score");
    // A ladder score starts at 1, so 0 is refused here although a player-to-player challenge
    // accepts it.
    if (!score || *score < 1) return failure(400, "malformed field");
    // A record that cannot be read is refused before the store is called, so no entry is kept
    // without a readable game.
    if (!shotRecordScore(r["LDAC"])) return failure(400, "not a shot record");
    std::int64_t rank = 0;
    const StoreResult res = b.store.postLadderEntry(r["GID"], kind, *score, r["LDAC"], b.now(), &rank);
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{marker, {}}.add(Record().text("Done0").number(rank)));
}

// Makes the same checks as entry, but also names the player whose ladder entry was challenged, and
// its reply carries no rank.
Outcome challenge(Backend& b, const Request& r, std::string_view kind, const char* marker) {
    const auto score = r.integer("Score");
    if (!score || *score < 1) return failure(400, "malformed field");
    if (!shotRecordScore(r["LDAC"])) return failure(400, "not a shot record");
    const StoreResult res =
        b.store.postLadderChallenge(r["GID"], kind, *score, r["LDAC"], r["GIDTarget"], b.now());
    // These two results have a meaning particular to this call, so they are turned into their own
    // replies before storeFailure takes the rest.
    if (res == StoreResult::NotFound) return failure(404, "no such ladder entry");
    if (res == StoreResult::Conflict) return failure(400, "a challenge to oneself");
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{marker, {}}.add(Record().text("Done0")));
}

// The script table calls a handler with just the backend and the request. These four wrappers add
// the game type and the marker, which have to match: a wrong pair would store in one ladder and
// answer for the other.
Outcome arcadeEntry(Backend& b, const Request& r) { return entry(b, r, kScoreArcade, "POSTLDAC"); }
Outcome singleBallEntry(Backend& b, const Request& r) { return entry(b, r, kScoreSingleBall, "POSTLDSB"); }
Outcome arcadeChallenge(Backend& b, const Request& r) {
    return challenge(b, r, kScoreArcade, "POSTLDACCHALL");
}
Outcome singleBallChallenge(Backend& b, const Request& r) {
    return challenge(b, r, kScoreSingleBall, "POSTLDSBCHALL");
}

Outcome ladderDone(Backend& b, const Request& r) {
    const auto scores = b.store.ladderScores(r["GID"]);
    // No result is answered as an unknown player with 404, not as a server failure.
    if (!scores) return failure(404, "unknown player");
    // Both numbers go into one record, in the order of the pair.
    return success(Reply{"POSTLDDONE", {}}.add(Record().number(scores->first).number(scores->second)));
}

} // namespace

void addLadderScripts(ScriptTable& t) {
    const std::vector<FieldSpec> entryFields = {
        {"GID", kIdBytes}, {"Score", kIntBytes}, {"LDAC", kRecordBytes}, {"hash", kHashBytes}};
    // The entry fields plus GIDTarget, which challenge passes to the store as the challenged
    // player.
    const std::vector<FieldSpec> challengeFields = {{"GID", kIdBytes},
                                                    {"Score", kIntBytes},
                                                    {"LDAC", kRecordBytes},
                                                    {"GIDTarget", kIdBytes},
                                                    {"hash", kHashBytes}};
    t.add("post_ladder_arcade.php", {entryFields, {"GID"}, arcadeEntry, Access::OwnSession});
    t.add("post_ladder_singleball.php", {entryFields, {"GID"}, singleBallEntry, Access::OwnSession});
    t.add("post_ladder_arcade_chall.php", {challengeFields, {"GID"}, arcadeChallenge, Access::OwnSession});
    t.add("post_ladder_singleball_chall.php",
          {challengeFields, {"GID"}, singleBallChallenge, Access::OwnSession});
    t.add("post_ladderdone.php",
          {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, ladderDone, Access::OwnSession});
}

} // namespace webserver
