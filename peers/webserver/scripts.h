// The scripts the server answers: a table from script name to its fields, its
// hash composition and its handler. Each group of scripts lives in its own
// file and adds itself to the table; the service checks the form, the fields
// and the hash before a handler runs, so handlers see only signed requests
// with every field present and within its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "peers/webserver/clock.h"
#include "peers/webserver/countries.h"
#include "peers/webserver/form.h"
#include "peers/webserver/number_verifier.h"
#include "peers/webserver/reply.h"
#include "peers/webserver/seed.h"
#include "peers/webserver/server_time.h"
#include "peers/webserver/store.h"

namespace webserver {

class SocialAccounts; // social_check.h

// What handlers work with.
struct Backend {
    Store& store;
    const Clock& clock;
    const Seed& seed;
    const CountryTable& countries;
    int passwordIterations;
    // The one-time-password service's check; null: no number is accepted.
    const NumberVerifier* verifier = nullptr;
    // Tells the push delivery that a message was stored or a push id
    // changed; empty when messages are not delivered.
    std::function<void()> messagesWaiting;
    std::int64_t now() const { return serverSeconds(clock.unixSeconds()); }
    // The social platform's credential check; null: no token pair is taken.
    const SocialAccounts* social = nullptr;
};

// A handled request: HTTP status and body text.
struct Outcome {
    int status = 200;
    std::string body;
    bool success = false; // the body is a reply document
};

Outcome success(const Reply& reply);
// A short error text; it never contains a marker word.
Outcome failure(int status, std::string_view text);
Outcome storeFailure(StoreResult r); // NotFound: unknown player; others: server error

class Request {
public:
    explicit Request(const Form& form) : form_(form) {}
    // The field's value; fields a script declares are always present.
    const std::string& operator[](std::string_view name) const;
    std::optional<std::int64_t> integer(std::string_view name) const;

private:
    const Form& form_;
};

using Handler = Outcome (*)(Backend&, const Request&);

struct FieldSpec {
    const char* name;
    std::size_t maxBytes;
};

// Whether a script acts for the player named by its "GID" field only with
// the session token of that player's logon (see README.md for which do).
enum class Access { Open, OwnSession };

struct Script {
    std::vector<FieldSpec> fields;   // in the order the app sends them
    std::vector<const char*> hashOf; // the values the "hash" field covers, before the key
    Handler handler = nullptr;
    Access access = Access::Open;
    // The field that names the player whose session an OwnSession script needs.
    const char* sessionPlayerField = "GID";
};

class ScriptTable {
public:
    void add(std::string name, Script script) { scripts_[std::move(name)] = std::move(script); }
    const Script* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Script, std::less<>> scripts_;
};

void addAccountScripts(ScriptTable& table);
void addPresenceScripts(ScriptTable& table);
void addScoreScripts(ScriptTable& table);
void addTrainingScripts(ScriptTable& table);
void addAchievementScripts(ScriptTable& table);
void addRankingScripts(ScriptTable& table);
void addSfactrScripts(ScriptTable& table);
void addNoticeScripts(ScriptTable& table);
void addChallengeScripts(ScriptTable& table);
void addLadderScripts(ScriptTable& table);
void addSocialScripts(ScriptTable& table);

// The Twitter picture helper lives at the root, outside both bases; its
// table name holds "/", so no base path reaches it.
inline constexpr const char* kTwitterPictureScript = "api_extra/tt/tt_get_usr_profile_image.php";

// Every group above.
ScriptTable makeScriptTable();

// Sizes used by the field lists.
inline constexpr std::size_t kIdBytes = 64;
inline constexpr std::size_t kIntBytes = 20;
inline constexpr std::size_t kHashBytes = 64;
inline constexpr std::size_t kNameBytes = 128;
inline constexpr std::size_t kShortTextBytes = 256;

// A fresh random player id: 16 lower-case hex digits (empty if the random
// source fails).
std::string newPlayerId();

// The session token: one form field beside the ones a script names, outside
// the request hash; the logon and registration replies carry it as one value
// after the ones of their record.
inline constexpr const char* kSessionField = "session";
inline constexpr std::size_t kSessionTokenBytes = 16;
// A fresh token: 32 lower-case hex digits from the system's CSPRNG (empty if
// it fails).
std::string newSessionToken();
// What the store keeps of a token: its SHA-256, so the database alone does
// not let anyone act for a player.
std::string sessionTokenHash(std::string_view token);

// User names and passwords: 3 to 31 units, printable, none of = , : ; '.
bool validCredential(std::string_view s);
// The 23 values of an account record as the logon answers them (the
// session token, when one is handed out, follows).
Record accountRecord(const Account& account, std::int64_t rank, std::int64_t now);

// Text without control characters (a form may carry them percent-encoded).
bool isPlainText(std::string_view text);

} // namespace webserver
