// hoop-webserver: the web server stand-in on its own.
//   hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H] [--password-iterations N]
//                  [--legacy-clients]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <climits>
#include <iostream>
#include <string>

#include "peers/common/command_line.h"
#include "peers/common/run_until_signal.h"
#include "peers/webserver/web_server.h"

namespace {

constexpr const char* kUsage = "usage: hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H]\n"
                               "                      [--password-iterations N] [--legacy-clients]\n"
                               "  --db defaults to :memory: (nothing kept after exit); --port 0 picks a free port.\n"
                               "  --legacy-clients serves requests that carry no session token.\n"
                               "  --otp-check URL --otp-check-secret S: the one-time-password service whose\n"
                               "  server-to-server check the number logon asks (without it no number is taken).\n";

} // namespace

int main(int argc, char** argv) {
    webserver::Options options;
    webserver::Settings settings;
    const peers::Option table[] = {
        peers::portOption("--port", options.port),
        peers::textOption("--db", options.dbPath),
        peers::textOption("--key", options.key),
        peers::textOption("--seed", options.seedFile),
        peers::textOption("--host", options.host),
        peers::integerOption("--password-iterations", settings.passwordIterations, 1, INT_MAX, "iteration count"),
        peers::flagOption("--legacy-clients", settings.legacyClients),
        peers::textOption("--otp-check", options.otpCheckBase),
        peers::textOption("--otp-check-secret", options.otpCheckSecret),
    };
    if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-webserver", kUsage, table)) return *exit;
    if (options.key.empty()) {
        std::cerr << "hoop-webserver: --key is required\n" << kUsage;
        return 2;
    }

    webserver::WebServer server(options, settings);
    return peers::runUntilSignal("hoop-webserver", server, [&] {
        return server.root() + " (database " + options.dbPath + ")";
    });
}
