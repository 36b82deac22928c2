// The request side of the server without HTTP: finds the script of a path
// under either base layout, parses and checks the form, verifies the request
// hash with the shared key, and runs the script's handler.
#pragma once

#include <string>
#include <string_view>

#include "peers/webserver/scripts.h"

namespace webserver {

// The script name of a path under the production ("/app_db/vornet/") or
// development ("/Vornet2020/API/php_aws/") base, or empty.
std::string_view scriptOfPath(std::string_view path);

class Service {
public:
    Service(Backend backend, std::string key, FormLimits limits);
    Outcome handle(std::string_view path, std::string_view body);
    Outcome handleScript(std::string_view script, std::string_view body);
    const ScriptTable& scripts() const { return table_; }

private:
    Backend backend_;
    std::string key_;
    FormLimits limits_;
    ScriptTable table_;
};

} // namespace webserver
