// hoop-push: the push-notification service stand-in on its own.
//   hoop-push --rest-key K [--port P] [--host H] [--app-id ID] [--max-wait SECONDS]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <string>

#include "peers/push/push_server.h"
#include "platform/text/invariant_number.h"

namespace {

void usage() {
    std::cerr << "usage: hoop-push --rest-key K [--port P] [--host H] [--app-id ID] [--max-wait SECONDS]\n"
                 "  --port 0 (the default) picks a free port.\n";
}

} // namespace

int main(int argc, char** argv) {
    push::Options options;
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
                std::cerr << "hoop-push: bad port " << v << "\n";
                return 2;
            }
            options.port = *p;
        } else if (a == "--host") {
            options.host = v;
        } else if (a == "--app-id") {
            options.appId = v;
        } else if (a == "--rest-key") {
            options.restKey = v;
        } else if (a == "--max-wait") {
            const auto s = platform::text::parseIntStrict(v);
            if (!s || *s < 1 || *s > 3600) {
                std::cerr << "hoop-push: bad wait " << v << "\n";
                return 2;
            }
            options.maxWait = std::chrono::seconds(*s);
        } else {
            usage();
            return 2;
        }
    }
    if (options.restKey.empty() || options.appId.empty()) {
        std::cerr << "hoop-push: --rest-key (and a non-empty --app-id) are required\n";
        usage();
        return 2;
    }

    // The signals are taken by sigwait below; the server's thread, started
    // after this, inherits the mask and never sees them.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    push::PushServer server(options);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "hoop-push: " << error << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    std::cerr << "hoop-push: serving " << server.base() << "api/v1/ for app " << options.appId << "\n";

    int sig = 0;
    sigwait(&quit, &sig);
    std::cerr << "hoop-push: stopping\n";
    server.stop();
    return 0;
}
