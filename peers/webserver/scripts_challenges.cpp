// Challenge scripts: a challenge opened with the challenger's recorded game,
// answered once by the challenged player alone, the player's own challenges
// as each side sees them, the won count, and the opponents list (any players
// or the friends of a linked social account).
#include <algorithm>

#include "peers/webserver/friends_filter.h"
#include "peers/webserver/scripts.h"
#include "peers/webserver/shot_record.h"
#include "platform/text/invariant_number.h"

namespace webserver {
namespace {

// Limits the PlayProcess field to 49152 bytes.
constexpr std::size_t kRecordBytes = 48 * 1024;
constexpr std::size_t kInfoBytes = 300;

// True only if each named field passes isPlainText; it stops at the first that does not. One check
// therefore covers the five text fields of a new challenge.
bool plain(const Request& r, std::initializer_list<const char*> names) {
    return std::all_of(names.begin(), names.end(), [&](const char* n) { return isPlainText(r[n]); });
}

// Opens a challenge from nGID to OT_nGID. All field checks come before the store call, so a
// refused request leaves nothing behind.
Outcome challengeStart(Backend& b, const Request& r) {
    const auto score = r.integer("ScoreA");
    // The test for a missing score must stay first, since the next one dereferences it. A score of
    // 0 is accepted, -1 is not.
    if (!score || *score < 0 || !plain(r, {"NameA", "NameB", "InfoA", "InfoB", "RegionA"}))
        return failure(400, "malformed field");
    if (!shotRecordScore(r["PlayProcess"])) return failure(400, "not a shot record");
    // The values are matched by position: both ids, the score, both names, both infos, the region,
    // the record. Neighbouring strings have the same type, so two swapped ones would still
    // compile.
    ChallengeOpen c{r["nGID"],  r["OT_nGID"], *score,       r["NameA"],      r["NameB"],
                    r["InfoA"], r["InfoB"],   r["RegionA"], r["PlayProcess"]};
    // Filled in by openChallenge and sent to the client only after Ok.
    std::int64_t id = 0;
    const StoreResult res = b.store.openChallenge(c, b.now(), &id);
    // Conflict has its own meaning for each store call: here the player challenged himself, in
    // challengeEnd the challenge already has its answer. It must be handled before the general
    // storeFailure.
    if (res == StoreResult::Conflict) return failure(400, "a challenge to oneself");
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{"POSTCHALLSTART", {}}.add(Record().text("Done0").number(id)));
}

// Records the challenged player's score. SessionID is parsed as a strict 64-bit number because
// challenge ids are 64-bit, while the score goes through the ordinary integer reader.
Outcome challengeEnd(Backend& b, const Request& r) {
    const auto id = platform::text::parseInt64Strict(r["SessionID"]);
    const auto score = r.integer("ScoreB");
    if (!id || !score || *score < 0 || !isPlainText(r["RegionB"])) return failure(400, "malformed field");
    // The player id goes along with the challenge id, so that the store can answer NotFound when
    // the challenge is not this player's to answer.
    const StoreResult res = b.store.answerChallenge(r["nGID"], *id, *score, r["RegionB"], b.now());
    if (res == StoreResult::NotFound) return failure(404, "no such challenge for this player");
    if (res == StoreResult::Conflict) return failure(409, "challenge answered already");
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{"POSTCHALLEND", {}}.add(Record().text("Done0")));
}

Outcome challengeInfo(Backend& b, const Request& r) {
    const auto rows = b.store.challengesOf(r["GID"]);
    // A missing result means the store failed. A player without challenges gives an empty list and
    // so a successful reply with no records.
    if (!rows) return failure(500, "server problem");
    Reply reply{"GETCINFO_OK", {}};
    // Each record has fifteen fields in a fixed order. The two empty texts after the game record
    // hold places 12 and 13; without them the opened and answered times would move forward.
    for (const auto& c : *rows)
        reply.add(Record()
                      .number(c.id)
                      .text(c.sent ? "To" : "From")
                      .text(c.otherGid)
                      .text(c.status)
                      .number(c.scoreA)
                      .number(c.scoreB)
                      .text(c.nameA)
                      .text(c.nameB)
                      .text(c.infoA)
                      .text(c.infoB)
                      .text(c.record)
                      .text("")
                      .text("")
                      .number(c.opened)
                      .number(c.answered));
    return success(reply);
}

Outcome offlineWin(Backend& b, const Request& r) {
    const auto won = b.store.challengesWon(r["GID"]);
    // Tests whether there is a result, not its value: zero wins is a normal answer.
    if (!won) return failure(500, "server problem");
    return success(Reply{"OFFLINEWIN", {}}.add(Record().number(*won)));
}

Outcome otherPlayers(Backend& b, const Request& r) {
    std::optional<FriendsFilter> friends;
    // Only a region that friendsPlatform recognises makes SelWhat count. With any other region the
    // filter stays unset and SelWhat is not read.
    if (const auto platform = friendsPlatform(r["Region"])) {
        friends = readFriendsFilter(*platform, r["SelWhat"]);
        if (!friends) return failure(400, "malformed friends filter");
        // No linked account, no friends: the filter names none.
        if (friends->ids.empty()) return success(Reply{"GETOTHER_OK", {}});
    }
    // A null pointer asks for opponents without a friends filter. A filter that gets this far
    // names at least one id, because the empty one was answered above.
    const auto rows = b.store.opponents(r["GID"], friends ? &*friends : nullptr);
    if (!rows) return failure(500, "server problem");
    Reply reply{"GETOTHER_OK", {}};
    // An account that is not linked is sent as "na" instead of an empty field.
    for (const auto& o : *rows)
        reply.add(Record()
                      .text(o.gid)
                      .text(o.fbId.empty() ? "na" : o.fbId)
                      .text(o.ttId.empty() ? "na" : o.ttId)
                      .number(o.imagePicked)
                      .number(o.bestArcade)
                      .text(o.record)
                      .text(o.username)
                      .number(o.lastHeartbeat));
    return success(reply);
}

} // namespace

void addChallengeScripts(ScriptTable& t) {
    t.add("post_challenge_start.php", {{{"nGID", kIdBytes},
                                        {"OT_nGID", kIdBytes},
                                        {"ScoreA", kIntBytes},
                                        {"NameA", kNameBytes},
                                        {"NameB", kNameBytes},
                                        {"InfoA", kInfoBytes},
                                        {"InfoB", kInfoBytes},
                                        {"RegionA", 16},
                                        {"PlayProcess", kRecordBytes},
                                        {"hash", kHashBytes}},
                                       {"nGID"},
                                       challengeStart,
                                       Access::OwnSession});
    t.add("post_challenge_end.php", {{{"nGID", kIdBytes},
                                      {"SessionID", kIntBytes},
                                      {"ScoreB", kIntBytes},
                                      {"RegionB", 16},
                                      {"hash", kHashBytes}},
                                     {"nGID"},
                                     challengeEnd,
                                     Access::OwnSession});
    t.add("get_challenge_info.php",
          {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, challengeInfo, Access::OwnSession});
    t.add("getofflinewin.php",
          {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, offlineWin, Access::OwnSession});
    // Unlike the four scripts above, this one is open and needs no session of the player.
    t.add("getplayerac_test.php",
          {{{"GID", kIdBytes}, {"Region", 16}, {"hash", kHashBytes}, {"SelWhat", kFriendsFilterBytes}},
           {"GID"},
           otherPlayers,
           Access::Open});
}

} // namespace webserver
