// hoop-otp: the one-time-password service stand-in on its own.
//   hoop-otp [--port P] [--host H] [--app-id ID] [--secret S] [--prefix P] [--check-secret C]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <iostream>
#include <string>

#include "peers/common/command_line.h"
#include "peers/common/run_until_signal.h"
#include "peers/otp/otp_server.h"

namespace {

constexpr const char* kUsage =
    "usage: hoop-otp [--port P] [--host H] [--app-id ID] [--secret S] [--prefix P]\n"
    "                [--check-secret C]\n"
    "  --port 0 (the default) picks a free port; without --check-secret the\n"
    "  server-to-server check is off.\n";

} // namespace

int main(int argc, char** argv) {
    otp::Options options;
    const peers::Option table[] = {
        peers::portOption("--port", options.port),
        peers::textOption("--host", options.host),
        peers::textOption("--app-id", options.appId),
        peers::textOption("--secret", options.secretKey),
        peers::textOption("--prefix", options.hashPrefix),
        peers::textOption("--check-secret", options.checkSecret),
    };
    if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-otp", kUsage, table)) return *exit;
    if (options.appId.empty() || options.secretKey.empty()) {
        std::cerr << "hoop-otp: the AppID and the SecretKey must not be empty\n";
        return 2;
    }

    otp::OtpServer server(options);
    return peers::runUntilSignal("hoop-otp", server, [&] {
        return server.base() + "v1.7/auth_smart.php" +
               (options.checkSecret.empty() ? " (no server-to-server check)" : "");
    });
}
