// Achievement scripts: one earned achievement (kept once, or changed by the
// update script), and a player's list, whole or for one family.
#include "peers/webserver/scripts.h"

namespace webserver {
namespace {

Outcome post(Backend& b, const Request& r, bool update, const char* marker) {
    const auto type0 = r.integer("Type0");
    const auto type1 = r.integer("Type1");
    const auto pass = r.integer("Pass");
    if (!type0 || !type1 || !pass) return failure(400, "malformed field");
    const StoreResult res = b.store.postAchievement(r["GID"], *type0, *type1, *pass, update, b.now());
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{marker, {}}.add(Record().text("Done0")));
}

Outcome postAchieve(Backend& b, const Request& r) { return post(b, r, false, "POSTACHIEVE"); }
Outcome postAchieveUpdate(Backend& b, const Request& r) { return post(b, r, true, "POSTACHIEVE_UPDATE"); }

// Records: player id, family, level, pass, time earned, time last changed.
// An unknown player has no achievements.
Outcome getAchieve(Backend& b, const Request& r) {
    const auto family = r.integer("Type");
    if (!family) return failure(400, "malformed field");
    const auto rows = b.store.achievements(r["GID"], *family);
    if (!rows) return failure(500, "server problem");
    Reply reply{"GETACHIEVE_OK", {}};
    for (const auto& row : *rows)
        reply.add(Record()
                      .text(r["GID"])
                      .number(row.type0)
                      .number(row.type1)
                      .number(row.pass)
                      .number(row.earned)
                      .number(row.updated));
    return success(reply);
}

const std::vector<FieldSpec> kPostFields = {{"GID", kIdBytes},    {"Name", kNameBytes}, {"Region", 16},
                                            {"Type0", kIntBytes}, {"Type1", kIntBytes}, {"Pass", kIntBytes},
                                            {"hash", kHashBytes}};

} // namespace

void addAchievementScripts(ScriptTable& t) {
    t.add("postachieve.php", {kPostFields, {"GID"}, postAchieve, Access::OwnSession});
    t.add("postachieve_update.php", {kPostFields, {"GID"}, postAchieveUpdate, Access::OwnSession});
    t.add("getachieve.php",
          {{{"GID", kIdBytes}, {"Type", kIntBytes}, {"hash", kHashBytes}}, {"GID"}, getAchieve});
}

} // namespace webserver
