// The request side of the server without HTTP: finds the script of a path
// under either base layout, parses and checks the form, verifies the request
// hash with the shared key, and runs the script's handler.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "peers/webserver/scripts.h"

namespace webserver {

// The script name of a path under the production ("/app_db/vornet/") or
// development ("/Vornet2020/API/php_aws/") base, or empty.
std::string_view scriptOfPath(std::string_view path);

// `legacyClients`: requests without a session token are served as the
// original protocol knows them (a token that is sent must still be good).
class Service {
public:
    Service(Backend backend, std::string key, FormLimits limits, bool legacyClients = false);
    Outcome handle(std::string_view path, std::string_view body);
    Outcome handleScript(std::string_view script, std::string_view body);
    const ScriptTable& scripts() const { return table_; }

private:
    // Null when the request may go on; otherwise its refusal.
    std::optional<Outcome> checkSession(const Script& script, const Form& form);

    Backend backend_;
    std::string key_;
    FormLimits limits_;
    bool legacyClients_;
    ScriptTable table_;
};

} // namespace webserver
