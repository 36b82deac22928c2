// hoop-webserver: the web server stand-in on its own.
//   hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H] [--password-iterations N]
//                  [--legacy-clients]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>

#include "peers/webserver/web_server.h"
#include "platform/text/invariant_number.h"

namespace {

void usage() {
    std::cerr << "usage: hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H]\n"
                 "                      [--password-iterations N] [--legacy-clients] [--demo N]\n"
                 "  --demo N fills a new database with N named demo opponents.\n"
                 "  --db defaults to :memory: (nothing kept after exit); --port 0 picks a free port.\n"
                 "  --legacy-clients serves requests that carry no session token.\n";
}

} // namespace

int main(int argc, char** argv) {
    webserver::Options options;
    webserver::Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (a == "--legacy-clients") {
            settings.legacyClients = true;
            continue;
        }
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--port") {
            const auto p = platform::text::parseIntStrict(v);
            if (!p || *p < 0 || *p > 65535) {
                std::cerr << "hoop-webserver: bad port " << v << "\n";
                return 2;
            }
            options.port = *p;
        } else if (a == "--db") {
            options.dbPath = v;
        } else if (a == "--key") {
            options.key = v;
        } else if (a == "--demo") {
            const auto n = platform::text::parseIntStrict(v);
            if (!n || *n < 0 || *n > 10000) {
                std::cerr << "hoop-webserver: bad demo player count " << v << "\n";
                return 2;
            }
            options.demoPlayers = *n;
        } else if (a == "--seed") {
            options.seedFile = v;
        } else if (a == "--host") {
            options.host = v;
        } else if (a == "--password-iterations") {
            const auto n = platform::text::parseIntStrict(v);
            if (!n || *n < 1) {
                std::cerr << "hoop-webserver: bad iteration count " << v << "\n";
                return 2;
            }
            settings.passwordIterations = *n;
        } else {
            usage();
            return 2;
        }
    }
    if (options.key.empty()) {
        std::cerr << "hoop-webserver: --key is required\n";
        usage();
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

    webserver::WebServer server(options, settings);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "hoop-webserver: " << error << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    std::cerr << "hoop-webserver: serving " << server.root() << " (database " << options.dbPath << ")\n";

    int sig = 0;
    sigwait(&quit, &sig);
    std::cerr << "hoop-webserver: stopping\n";
    server.stop();
    return 0;
}
