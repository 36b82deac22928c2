// hoop-otp: the one-time-password service stand-in on its own.
//   hoop-otp [--port P] [--host H] [--app-id ID] [--secret S] [--prefix P] [--check-secret C]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <string>

#include "peers/otp/otp_server.h"
#include "platform/text/invariant_number.h"

namespace {

void usage() {
    std::cerr << "usage: hoop-otp [--port P] [--host H] [--app-id ID] [--secret S] [--prefix P]\n"
                 "                [--check-secret C]\n"
                 "  --port 0 (the default) picks a free port; without --check-secret the\n"
                 "  server-to-server check is off.\n";
}

} // namespace

int main(int argc, char** argv) {
    otp::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--port") {
            const auto p = platform::text::parseIntStrict(v);
            if (!p || *p < 0 || *p > 65535) {
                std::cerr << "hoop-otp: bad port " << v << "\n";
                return 2;
            }
            options.port = *p;
        } else if (a == "--host") {
            options.host = v;
        } else if (a == "--app-id") {
            options.appId = v;
        } else if (a == "--secret") {
            options.secretKey = v;
        } else if (a == "--prefix") {
            options.hashPrefix = v;
        } else if (a == "--check-secret") {
            options.checkSecret = v;
        } else {
            usage();
            return 2;
        }
    }
    if (options.appId.empty() || options.secretKey.empty()) {
        std::cerr << "hoop-otp: the AppID and the SecretKey must not be empty\n";
        return 2;
    }

    // The signals are taken by sigwait below; the server's threads, started
    // after this, inherit the mask and never see them.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    otp::OtpServer server(options);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "hoop-otp: " << error << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    std::cerr << "hoop-otp: serving " << server.base() << "v1.7/auth_smart.php"
              << (options.checkSecret.empty() ? " (no server-to-server check)" : "") << "\n";

    int sig = 0;
    sigwait(&quit, &sig);
    std::cerr << "hoop-otp: stopping\n";
    server.stop();
    return 0;
}
