// The logon by a verified mobile number and the profile completion of the
// account it creates. The request hash only proves that the sender holds
// the key every copy of the app carries, so a number is taken only when
// the one-time-password service confirms, server to server, that it
// verified that number a moment ago (see README.md).
#include "peers/webserver/scripts.h"
#include "platform/crypto/base64.h"

namespace webserver {
namespace {

// What the service hands out as a verified number: 4 to 15 digits.
bool isMobileNumber(std::string_view s) {
    if (s.size() < 4 || s.size() > 15) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Until the player completes the profile the account has a name of its own.
std::string provisionalName(std::string_view gid) { return "Player" + std::string(gid.substr(0, 10)); }

Outcome existingAccount(Backend& b, const Account& account) {
    const auto rank = b.store.worldRank(account.id, kScoreArcade);
    const std::string token = newSessionToken();
    if (!rank || token.empty() ||
        b.store.openSession(account.gid, sessionTokenHash(token), b.now()) != StoreResult::Ok)
        return failure(500, "server problem");
    Record rec = accountRecord(account, *rank, b.now());
    rec.text(account.username).text(token);
    return success(Reply{"GETRECORD_OK", {}}.add(rec));
}

Outcome logonOrRegister(Backend& b, const Request& r) {
    const auto number = platform::crypto::base64Decode(r["ID"]);
    if (!number || !isMobileNumber(*number)) return failure(400, "malformed field");
    if (!b.verifier || !b.verifier->recentlyVerified(*number)) return failure(403, "number not verified");

    for (int attempt = 0; attempt < 3; ++attempt) {
        bool dbError = false;
        if (const auto account = b.store.accountByMobile(*number, &dbError))
            return existingAccount(b, *account);
        if (dbError) break;
        const std::string gid = newPlayerId();
        const std::string token = newSessionToken();
        if (gid.empty() || token.empty()) break;
        const std::string name = provisionalName(gid);
        const StoreResult res =
            b.store.createMobileAccount(gid, *number, name, b.now(), sessionTokenHash(token));
        if (res == StoreResult::Ok)
            return success(Reply{"CREATERECORD", {}}.add(Record().text(gid).text(name).text(token)));
        // Conflict: the id or the name was taken, or the same number was
        // just bound by another request; look again.
        if (res != StoreResult::Conflict) break;
    }
    return failure(500, "server problem");
}

Record status(std::string_view text, std::string_view gid = {}, std::string_view region = {}) {
    return Record().text(text).text(gid).text(region);
}

Outcome completeProfile(Backend& b, const Request& r) {
    Reply reply{"UPDATERECORD", {}};
    const auto picked = r.integer("imagepicked");
    Profile p;
    p.username = r["username"];
    p.country = r["country"];
    p.gender = r["gender"];
    p.birthday = r["birthday"];
    if (!picked || (*picked != 0 && *picked != 1) || !validCredential(p.username) ||
        !isPlainText(p.country) || !isPlainText(p.gender) || !isPlainText(p.birthday))
        return success(reply.add(status("Invalid")));
    p.imagePicked = *picked;
    p.region = b.countries.codeOf(p.country).value_or("");
    const StoreResult res = b.store.updateMobileProfile(r["GID"], p);
    if (res == StoreResult::Conflict) return success(reply.add(status("Existing")));
    // An account of a user name and password completes nothing here.
    if (res == StoreResult::NotFound) return success(reply.add(status("Invalid")));
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(reply.add(status("Done0", r["GID"], p.region)));
}

} // namespace

void addSfactrScripts(ScriptTable& t) {
    t.add("post_sfactr_logreg.php",
          {{{"ID", kShortTextBytes}, {"hash", kHashBytes}}, {"ID"}, logonOrRegister});
    t.add("sfactr_updaterecord.php", {{{"GID", kIdBytes},
                                       {"username", kNameBytes},
                                       {"country", kShortTextBytes},
                                       {"gender", 64},
                                       {"birthday", 32},
                                       {"imagepicked", kIntBytes},
                                       {"hash", kHashBytes}},
                                      {"GID"},
                                      completeProfile,
                                      Access::OwnSession});
}

} // namespace webserver
