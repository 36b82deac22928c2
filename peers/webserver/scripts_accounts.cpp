// Account scripts: logon, registration, account update, logout, push id.
#include <variant>

#include "peers/webserver/password_hash.h"
#include "peers/webserver/scripts.h"
#include "platform/crypto/base64.h"
#include "platform/text/text_units.h"
#include "platform/text/utf8.h"

namespace webserver {

// The length limits count text units, not bytes, so the byte sizes in the field lists are a
// separate limit.
bool validCredential(std::string_view s) {
    constexpr std::string_view kForbiddenInNames = "=,:;'";
    const std::size_t units = platform::text::unitLength(s);
    return units >= 3 && units <= 31 && isPlainText(s) &&
           s.find_first_of(kForbiddenInNames) == std::string_view::npos;
}

// The position of a value is its name in the reply: the first is written as "Pxy0", the rank as
// "Pxy7" and the gender as "Pxy22". Inserting or dropping one shifts all that follow.
Record accountRecord(const Account& a, std::int64_t rank, std::int64_t now) {
    Record rec;
    rec.text(a.gid).text(a.email).text(a.region);
    rec.number(a.singleBall.last).number(a.singleBall.high).number(a.arcade.last).number(a.arcade.high);
    rec.number(rank).number(a.imagePicked).number(now);
    // The empty texts hold places 10, 11 and 15, so the birthday stays at 12 and the hardware
    // notice at 16.
    rec.text("").text("").text(a.birthday).number(a.tipsSec).number(a.annSec).text("");
    rec.number(a.hardwareNotice).number(a.lastHeartbeat).text(a.presence);
    rec.number(a.challenge.last).number(a.challenge.high).text(a.country).text(a.gender);
    return rec;
}

namespace {

// Refusals leave the id and region empty but still send them, so the status record has three
// values in every case.
Record accountStatus(std::string_view status, std::string_view gid = {}, std::string_view region = {}) {
    return Record().text(status).text(gid).text(region);
}

// The profile of a registration or update form, its password hashed; or
// the reply when there is none: the status "Invalid" under `marker` for a
// value that is not acceptable, a server error when hashing fails.
std::variant<Profile, Outcome> readProfile(Backend& b, const Request& r, const std::string& marker) {
    const auto picked = r.integer("imagepicked");
    Profile p;
    p.username = r["username"];
    p.email = r["email"];
    p.country = r["country"];
    p.gender = r["gender"];
    p.birthday = r["birthday"];
    // Everything is checked before the hashing below, which is slow by design. The test of
    // `picked` for null comes first because the later parts read its value.
    if (!picked || (*picked != 0 && *picked != 1) || !validCredential(p.username) ||
        !validCredential(r["password"]) || p.email.empty() || !isPlainText(p.email) ||
        !isPlainText(p.country) || !isPlainText(p.gender) || !isPlainText(p.birthday))
        return success(Reply{marker, {}}.add(accountStatus("Invalid")));
    p.imagePicked = *picked;
    // A country the table does not know is accepted and leaves the region empty.
    p.region = b.countries.codeOf(p.country).value_or("");
    const auto hash = hashPassword(r["password"], b.passwordIterations);
    if (!hash) return failure(500, "server problem");
    p.passwordHash = *hash;
    return p;
}

// Logon takes both credentials in Base64, while registration and update take them as plain form
// text. A missing user and a wrong password get the same GETRECORD_EMPTY; store and token failures
// give GETRECORD_ERR.
Outcome login(Backend& b, const Request& r) {
    const auto username = platform::crypto::base64Decode(r["username"]);
    const auto password = platform::crypto::base64Decode(r["password"]);
    // Base64 can carry any bytes, so the decoded text is checked again for valid UTF-8 before it
    // reaches the store.
    if (!username || !password || !platform::text::isValidUtf8(*username) ||
        !platform::text::isValidUtf8(*password))
        return failure(400, "malformed field");

    bool dbError = false;
    // An empty result alone is ambiguous; the flag separates a failed query from an unknown name.
    const auto account = b.store.accountByName(*username, &dbError);
    if (dbError) return success(Reply{"GETRECORD_ERR", {}});
    if (!account) {
        // Spend the same time as a real check, so a reply's delay does not
        // tell whether the user name exists.
        (void)hashPassword(*password, b.passwordIterations);
        return success(Reply{"GETRECORD_EMPTY", {}});
    }
    if (!verifyPassword(*password, account->passwordHash)) return success(Reply{"GETRECORD_EMPTY", {}});
    const auto rank = b.store.worldRank(account->id, kScoreArcade);
    if (!rank) return success(Reply{"GETRECORD_ERR", {}});
    // The record keeps the presence from before this logon, for the app's
    // in-use check; the heartbeats of the session it opens count from now on.
    const std::string token = newSessionToken();
    // The session must be stored before the token is sent, or the app would hold a token the
    // server does not know. The store gets only the token's hash.
    if (token.empty() ||
        b.store.openSession(account->gid, sessionTokenHash(token), b.now()) != StoreResult::Ok)
        return success(Reply{"GETRECORD_ERR", {}});

    // The token follows the 23 account values and so arrives as "Pxy23".
    return success(Reply{"GETRECORD_OK", {}}.add(accountRecord(*account, *rank, b.now()).text(token)));
}

// The profile is read and hashed once, then up to three ids are tried. The token stays the same
// across the tries, since only the id can collide.
Outcome createRecord(Backend& b, const Request& r) {
    Reply reply{"CREATERECORD", {}};
    auto read = readProfile(b, r, reply.marker);
    // The outcome held here is either the "Invalid" status or the hashing failure, and both go
    // back unchanged.
    if (auto* refused = std::get_if<Outcome>(&read)) return *refused;
    const Profile& profile = std::get<Profile>(read);

    const std::string token = newSessionToken();
    // An empty token, meaning the random source failed, skips the loop and ends in the server
    // error below.
    for (int attempt = 0; attempt < 3 && !token.empty(); ++attempt) {
        const std::string gid = newPlayerId();
        if (gid.empty()) break;
        const StoreResult res = b.store.createAccount(gid, profile, b.now(), sessionTokenHash(token));
        if (res == StoreResult::Ok)
            return success(reply.add(accountStatus("Done0", gid, profile.region).text(token)));
        if (res != StoreResult::Conflict) break;
        bool dbError = false;
        // A conflict may come from the user name or from the drawn id. Looking the name up tells
        // them apart: found means "Existing", not found means the id collided and the next pass
        // draws a new one.
        if (b.store.accountByName(profile.username, &dbError) || dbError) {
            // The error is tested first, so a failed lookup is not reported as a taken name.
            if (dbError) break;
            return success(reply.add(accountStatus("Existing")));
        }
        // The id was taken: draw another.
    }
    return failure(500, "server problem");
}

// Replaces the whole profile, password hash included, so the form must carry every field even when
// one value changes.
Outcome updateRecord(Backend& b, const Request& r) {
    Reply reply{"UPDATERECORD", {}};
    auto read = readProfile(b, r, reply.marker);
    if (auto* refused = std::get_if<Outcome>(&read)) return *refused;
    const Profile& profile = std::get<Profile>(read);
    const StoreResult res = b.store.updateProfile(r["GID"], profile);
    // The player's id is given and not drawn here, so a conflict is answered at once as a taken
    // name, with no second try.
    if (res == StoreResult::Conflict) return success(reply.add(accountStatus("Existing")));
    if (res != StoreResult::Ok) return storeFailure(res);
    // The region goes back because it is derived anew from the country just sent.
    return success(reply.add(accountStatus("Done0", r["GID"], profile.region)));
}

Outcome logout(Backend& b, const Request& r) {
    // Without a token (a client of the original protocol) only the presence ends.
    const std::string& token = r[kSessionField];
    // An absent token is passed on as an empty string instead of being hashed, because the hash of
    // an empty text is itself 64 digits and would look like a real one.
    const StoreResult res = b.store.logout(r["GID"], token.empty() ? "" : sessionTokenHash(token));
    if (res != StoreResult::Ok) return storeFailure(res);
    return success(Reply{"LOGOUT", {}}.add(Record().text("Done0")));
}

// The id is stored before the delivery is told, so a delivery that wakes at once finds the new
// one. The callback is tested first because calling an empty std::function throws.
Outcome pushId(Backend& b, const Request& r) {
    if (!isPlainText(r["OSPID"])) return failure(400, "malformed field");
    const StoreResult res = b.store.setPushId(r["GID"], r["OSPID"]);
    if (res != StoreResult::Ok) return storeFailure(res);
    // Messages that waited for this player's push id may go now.
    if (b.messagesWaiting) b.messagesWaiting();
    return success(Reply{"POSTOSPID", {}}.add(Record().text("Done0")));
}

} // namespace

void addAccountScripts(ScriptTable& t) {
    // Logon stays open, as does registration, because these two replies are what hand out the
    // session token. Base64 turns 128 bytes into 172 characters, which still fits the 256 allowed
    // here.
    t.add("getrecord_T3.php",
          {{{"username", kShortTextBytes}, {"password", kShortTextBytes}, {"hash", kHashBytes}},
           {"username", "password"},
           login});
    // Shared by registration and update, since readProfile reads the same fields for both.
    const std::vector<FieldSpec> profileFields = {
        {"username", kNameBytes},     {"password", kNameBytes}, {"email", 254},
        {"country", kShortTextBytes}, {"gender", 64},           {"birthday", 32},
        {"imagepicked", kIntBytes},   {"hash", kHashBytes}};
    t.add("createrecord_T3.php", {profileFields, {"country"}, createRecord});
    std::vector<FieldSpec> updateFields = {{"GID", kIdBytes}};
    // GID goes in front, as the field list follows the order in which the app sends the form.
    updateFields.insert(updateFields.end(), profileFields.begin(), profileFields.end());
    t.add("updaterecord_T2.php", {updateFields, {"country", "gender"}, updateRecord, Access::OwnSession});
    t.add("postlogout.php", {{{"GID", kIdBytes}, {"hash", kHashBytes}}, {"GID"}, logout, Access::OwnSession});
    t.add("postospid_T2.php",
          {{{"username", kNameBytes}, {"GID", kIdBytes}, {"OSPID", kShortTextBytes}, {"hash", kHashBytes}},
           {"GID"},
           pushId,
           Access::OwnSession});
}

} // namespace webserver
