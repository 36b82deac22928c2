// The heartbeat: keeps the player's presence, stores the achievement values
// and room status it carries, and answers with the server's time and the
// limits the app uses.
#include "peers/webserver/scripts.h"

namespace webserver {
namespace {

// Stores what the app reports about itself and answers with the time and two limits from the seed.
// A malformed field refuses the whole beat, so no part of it is stored.
Outcome heartbeat(Backend& b, const Request& r) {
    const auto aiRunning = r.integer("nSpecType0");
    const auto roomServer = r.integer("OL_Server");
    if (!aiRunning || !roomServer || !isPlainText(r["ACH_Data"]) || !isPlainText(r["nSpecType1"]) ||
        !isPlainText(r["OL_RoomID"]) || !isPlainText(r["OL_Status"]))
        return failure(400, "malformed field");
    // Read once, so that the stored time and the three time values in the reply belong to the same
    // moment, even around midnight.
    const std::int64_t now = b.now();
    // Filled by position, so the order here must follow the members of Heartbeat.
    const Heartbeat beat{r["ACH_Data"], *aiRunning,     r["nSpecType1"],
                         *roomServer,   r["OL_RoomID"], r["OL_Status"]};
    const StoreResult res = b.store.recordHeartbeat(r["GID"], beat, now);
    if (res != StoreResult::Ok) return storeFailure(res);
    Record rec;
    // The reply is a single record of six fields: "Done0", the time, the second of the day, the
    // day number, then the two limits.
    rec.text("Done0").number(now).number(serverSecondOfDay(now)).number(reportedDayNumber(now));
    rec.number(b.seed.virtualRoomAllow).number(b.seed.rankShowQty);
    return success(Reply{"POSTUPDATETIME", {}}.add(rec));
}

} // namespace

void addPresenceScripts(ScriptTable& t) {
    t.add("postupdatetime_T5.php", {{{"GID", kIdBytes},
                                     {"ACH_Data", 2048},
                                     {"nSpecType0", kIntBytes},
                                     {"nSpecType1", kIdBytes},
                                     {"OL_Server", kIntBytes},
                                     {"OL_RoomID", kShortTextBytes},
                                     {"OL_Status", 32},
                                     {"hash", kHashBytes}},
                                    {"GID"},
                                    heartbeat,
                                    Access::OwnSession});
}

} // namespace webserver
