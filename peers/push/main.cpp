// hoop-push: the push-notification service stand-in on its own.
//   hoop-push --rest-key K [--port P] [--host H] [--app-id ID] [--max-wait SECONDS]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <chrono>
#include <iostream>
#include <string>

#include "peers/common/command_line.h"
#include "peers/common/run_until_signal.h"
#include "peers/push/push_server.h"

namespace {

constexpr const char* kUsage =
    "usage: hoop-push --rest-key K [--port P] [--host H] [--app-id ID] [--max-wait SECONDS]\n"
    "  --port 0 (the default) picks a free port.\n";

} // namespace

int main(int argc, char** argv) {
    push::Options options;
    const peers::Option table[] = {
        peers::portOption("--port", options.port),
        peers::textOption("--host", options.host),
        peers::textOption("--app-id", options.appId),
        peers::textOption("--rest-key", options.restKey),
        peers::integerOption("--max-wait", 1, 3600, "wait",
                             [&](int s) { options.maxWait = std::chrono::seconds(s); }),
    };
    if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-push", kUsage, table)) return *exit;
    if (options.restKey.empty() || options.appId.empty()) {
        std::cerr << "hoop-push: --rest-key (and a non-empty --app-id) are required\n" << kUsage;
        return 2;
    }

    push::PushServer server(options);
    return peers::runUntilSignal("hoop-push", server,
                                 [&] { return server.base() + "api/v1/ for app " + options.appId; });
}
