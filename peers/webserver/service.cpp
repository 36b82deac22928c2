/*
 * Takes a request from its path and raw body to the handler of its script. handle turns the path
 * into a script name and handleScript does the rest in a fixed order: script lookup, form, field
 * limits, hash, session, handler. The first step that fails answers with its own status and ends
 * the request, so a handler runs only after all checks its script asks for, and each new check
 * belongs before that last call.
 */
#include "peers/webserver/service.h"

#include "peers/webserver/request_hash.h"

namespace webserver {
namespace {

constexpr std::string_view kBases[] = {"/app_db/vornet/", "/Vornet2020/API/php_aws/"};

// "/" is not among the allowed characters, so a path with a further directory below a base names
// no script.
bool isScriptName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::string_view scriptOfPath(std::string_view path) {
    for (auto base : kBases) {
        // substr cuts a path shorter than the base down to what is there, so the comparison just
        // fails. The name returned is a view into the caller's path and must not outlive it.
        if (path.substr(0, base.size()) == base) {
            const std::string_view name = path.substr(base.size());
            return isScriptName(name) ? name : std::string_view();
        }
    }
    return {};
}

Service::Service(Backend backend, std::string key, FormLimits limits, bool legacyClients)
    : backend_(backend), key_(std::move(key)), limits_(limits), legacyClients_(legacyClients),
      table_(makeScriptTable()) {}

std::optional<Outcome> Service::checkSession(const Script& script, const Form& form) {
    if (script.access == Access::Open) return std::nullopt;
    const std::string* token = form.find(kSessionField);
    const std::string* gid = form.find(script.sessionPlayerField);
    // The challenge scripts name the player "nGID".
    if (!gid && std::string_view(script.sessionPlayerField) == "GID") gid = form.find("nGID");
    if (!token) {
        if (legacyClients_) return std::nullopt;
        return failure(403, "no session");
    }
    // A token of the wrong length is refused before it is hashed or the store is asked.
    if (!gid || token->size() != 2 * kSessionTokenBytes) return failure(403, "no session");
    // The store is given the hash of the token, made by the same function the logon scripts use
    // when they open a session; both sides must keep using the same one.
    const StoreResult res = backend_.store.useSession(*gid, sessionTokenHash(*token), backend_.now());
    if (res == StoreResult::Ok) return std::nullopt;
    // An unknown session is the client's problem, while other store results give a 500. Neither
    // lets the request through.
    if (res == StoreResult::NotFound) return failure(403, "no session");
    return failure(500, "server problem");
}

Outcome Service::handle(std::string_view path, std::string_view body) {
    const std::string_view script = scriptOfPath(path);
    if (script.empty()) return failure(404, "not found");
    return handleScript(script, body);
}

// Also the way in for a script that lies under neither base, such as the Twitter picture helper,
// whose name scriptOfPath would not find.
Outcome Service::handleScript(std::string_view name, std::string_view body) {
    const Script* script = table_.find(name);
    if (!script) return failure(404, "unknown script");

    FormError formError = FormError::None;
    const auto form = parseForm(body, limits_, &formError);
    if (!form) {
        if (formError == FormError::TooLarge || formError == FormError::TooManyFields)
            return failure(413, "request too large");
        return failure(400, "malformed form");
    }
    // Listed fields must be present, though they may be empty, and a value of exactly maxBytes
    // still passes. Fields that are not listed are ignored here.
    for (const auto& field : script->fields) {
        const std::string* v = form->find(field.name);
        if (!v) return failure(400, "missing field");
        if (v->size() > field.maxBytes) return failure(413, "field too long");
    }
    // A script with an empty hashOf, such as the Twitter picture helper, skips the hash check
    // altogether.
    if (!script->hashOf.empty()) {
        const std::string* hash = form->find("hash");
        if (!hash) return failure(400, "missing field");
        std::vector<std::string_view> values;
        for (const char* f : script->hashOf) {
            const std::string* v = form->find(f);
            if (!v) return failure(400, "missing field");
            values.push_back(*v);
        }
        if (!hashMatches(*hash, requestHash(values, key_))) return failure(403, "bad hash");
    }
    if (auto refused = checkSession(*script, *form)) return *refused;
    return script->handler(backend_, Request(*form));
}

} // namespace webserver
