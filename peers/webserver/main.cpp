// hoop-webserver: the web server stand-in on its own.
//   hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H] [--password-iterations N]
//                  [--legacy-clients] [--push URL --push-rest-key K [--push-app-id ID]]
//   hoop-webserver publish tip|announcement TEXT --db FILE
//   hoop-webserver list --db FILE
//   hoop-webserver remove ID|all --db FILE
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <climits>
#include <iostream>
#include <string>

#include "peers/common/command_line.h"
#include "peers/common/run_until_signal.h"
#include "peers/webserver/clock.h"
#include "peers/webserver/notice_commands.h"
#include "peers/webserver/server_time.h"
#include "peers/webserver/store.h"
#include "peers/webserver/web_server.h"

namespace {

// Passed to the option parser and also printed by main after its own complaints about a missing
// --key or a lone push option. noticeCommand does not print it.
constexpr const char* kUsage =
    "usage: hoop-webserver --key K [--port P] [--db FILE] [--seed FILE] [--host H]\n"
    "                      [--password-iterations N] [--legacy-clients] [--demo N]\n"
    "  --demo N fills a new database with N named demo players: opponents with a best\n"
    "  game, in the rankings and on both ladders.\n"
    "  --db defaults to :memory: (nothing kept after exit); --port 0 picks a free port.\n"
    "  --legacy-clients serves requests that carry no session token.\n"
    "  --social URL: the social platform (hoop-social) the Twitter logon asks whose\n"
    "  access token pair a request carries (without it no Twitter logon is taken).\n"
    "  --otp-check URL --otp-check-secret S: the one-time-password service whose\n"
    "  server-to-server check the number logon asks (without it no number is taken).\n"
    "  --push URL --push-rest-key K [--push-app-id ID]: the push service the player\n"
    "  messages are delivered through (without both they are kept undelivered).\n"
    "       hoop-webserver publish tip|announcement TEXT --db FILE\n"
    "       hoop-webserver list --db FILE\n"
    "       hoop-webserver remove ID|all --db FILE\n";

// `publish`, `list` and `remove` on a database file, with the server running or not.
int noticeCommand(int argc, char** argv) {
    // Splits the command line in two: the database file goes to db, and every other word stays in
    // order in args. For example, "publish tip Hello --db f.db" gives args {publish, tip, Hello}
    // and db "f.db". If --db is repeated, the last one counts.
    std::vector<std::string> args;
    std::string db;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --db that ends the line has no value to take, so it lands in args, db stays empty and
        // the check below reports it.
        if (a == "--db" && i + 1 < argc)
            db = argv[++i];
        else
            args.push_back(a);
    }
    // args[0] exists here: main calls this function only when argv[1] is one of the three command
    // words, and the loop keeps that word first.
    if (db.empty()) {
        std::cerr << "hoop-webserver " << args[0] << ": --db FILE is required\n";
        return 2;
    }
    std::string error;
    auto store = webserver::Store::open(db, &error);
    if (!store) {
        std::cerr << "hoop-webserver: " << error << "\n";
        return 1;
    }
    // The clock is read once and converted to server time here, so runNoticeCommand needs no clock
    // of its own and gets the time as a plain number.
    const std::int64_t now = webserver::serverSeconds(webserver::SystemClock().unixSeconds());
    return webserver::runNoticeCommand(*store, args, now, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    // Tested before the option table, which has no entry for these words. Only the first argument
    // is looked at, so "--db FILE list" is read as server options.
    if (argc > 1 && webserver::isNoticeCommand(argv[1])) return noticeCommand(argc, argv);
    webserver::Options options;
    webserver::Settings settings;
    // Each entry ties an option to the field it fills, so options and settings must be declared
    // first. The iteration count must be at least 1, while the demo count may be 0 and goes up to
    // 10000.
    const peers::Option table[] = {
        peers::portOption("--port", options.port),
        peers::textOption("--db", options.dbPath),
        peers::textOption("--key", options.key),
        peers::textOption("--seed", options.seedFile),
        peers::textOption("--host", options.host),
        peers::integerOption("--password-iterations", settings.passwordIterations, 1, INT_MAX,
                             "iteration count"),
        peers::flagOption("--legacy-clients", settings.legacyClients),
        peers::integerOption("--demo", options.demoPlayers, 0, 10000, "demo player count"),
        peers::textOption("--social", options.socialBase),
        peers::textOption("--otp-check", options.otpCheckBase),
        peers::textOption("--otp-check-secret", options.otpCheckSecret),
        peers::textOption("--push", options.pushBase),
        peers::textOption("--push-rest-key", options.pushRestKey),
        peers::textOption("--push-app-id", options.pushAppId),
    };
    // A value here is an exit code that ends the program; without one, the fields are filled and
    // start-up goes on.
    if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-webserver", kUsage, table)) return *exit;
    if (options.key.empty()) {
        std::cerr << "hoop-webserver: --key is required\n" << kUsage;
        return 2;
    }

    // The two sides differ when exactly one option was given. Both empty is a valid setup without
    // push delivery, and both set turns it on.
    if (options.pushBase.empty() != options.pushRestKey.empty()) {
        std::cerr << "hoop-webserver: --push and --push-rest-key go together\n" << kUsage;
        return 2;
    }
    // Log lines go to standard error because standard output carries the line with the port. It is
    // set before the server is built, since settings is handed to the constructor.
    settings.log = [](const std::string& line) { std::cerr << "hoop-webserver: " << line << "\n"; };

    webserver::WebServer server(options, settings);
    // The lambda holds references to server and options, which live until main returns, and its
    // text is put together only when runUntilSignal asks for it.
    return peers::runUntilSignal("hoop-webserver", server,
                                 [&] { return server.root() + " (database " + options.dbPath + ")"; });
}
