// Training scripts: the training pass text of the player, stored and read back.
#include "peers/webserver/scripts.h"

namespace webserver {
namespace {

// Pass values each followed by "_": digits and "_" only, ending with "_".
bool validTrainingText(std::string_view t) {
    // The empty test comes first because back() is undefined on an empty view; a last value
    // without its closing "_" is refused here too.
    if (t.empty() || t.back() != '_') return false;
    bool digits = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '_') {
            // A "_" must close at least one digit, so "12_7_" passes while "_5_" and "12__" are
            // refused.
            if (!digits) return false;
            digits = false;
        } else {
            return false;
        }
    }
    // No value can be left open here: the text ends with "_", which has just cleared the flag.
    return true;
}

Outcome postTraining(Backend& b, const Request& r) {
    if (!validTrainingText(r["Training"])) return failure(400, "malformed field");
    const StoreResult res = b.store.setTraining(r["GID"], r["Training"]);
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{"POSTTRAINING", {}}.add(Record().text("Done0")));
}

Outcome getTraining(Backend& b, const Request& r) {
    bool dbError = false;
    const auto account = b.store.accountByGid(r["GID"], &dbError);
    // A null account has two causes, and the flag keeps a database failure from being reported as
    // an unknown player.
    if (!account) return storeFailure(dbError ? StoreResult::Error : StoreResult::NotFound);
    return success(Reply{"GETTRAINING_OK", {}}.add(Record().text(account->training)));
}

} // namespace

void addTrainingScripts(ScriptTable& t) {
    // The hash takes the values in the order Training, GID. OwnSession makes Service::checkSession
    // run before the handler.
    t.add("posttraining.php", {{{"Training", kShortTextBytes}, {"GID", kIdBytes}, {"hash", kHashBytes}},
                               {"Training", "GID"},
                               postTraining,
                               Access::OwnSession});
    t.add("gettraining.php",
          {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, getTraining, Access::OwnSession});
}

} // namespace webserver
