// hoop-social: the social sign-in stand-in on its own.
//   hoop-social [--port P] [--host H] [--accounts FILE]
// Prints the port it listens on (one line on standard output) and serves
// until SIGINT or SIGTERM.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "peers/common/command_line.h"
#include "peers/common/run_until_signal.h"
#include "peers/social/social_server.h"

namespace {

constexpr const char* kUsage = "usage: hoop-social [--port P] [--host H] [--accounts FILE]\n"
                               "  --port 0 (the default) picks a free port; without --accounts the\n"
                               "  built-in test accounts are served.\n";

} // namespace

// Exit status 2 marks an accounts file that can't be read or parsed, and both cases return before
// a server exists.
int main(int argc, char** argv) {
    social::Options options;
    std::string accountsFile;
    const peers::Option table[] = {
        peers::portOption("--port", options.port),
        peers::textOption("--host", options.host),
        peers::textOption("--accounts", accountsFile),
    };
    // A value here is the exit status, so main ends before it reads a file or builds the server.
    if (const auto exit = peers::parseCommandLine(argc, argv, "hoop-social", kUsage, table)) return *exit;
    social::AccountBook book = social::AccountBook::builtIn();
    if (!accountsFile.empty()) {
        std::ifstream in(accountsFile, std::ios::binary);
        if (!in) {
            std::cerr << "hoop-social: cannot read " << accountsFile << "\n";
            return 2;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string error;
        auto read = social::AccountBook::parse(ss.str(), &error);
        if (!read) {
            std::cerr << "hoop-social: " << accountsFile << ": " << error << "\n";
            return 2;
        }
        // The file's book replaces the built-in one as a whole; the two are not merged.
        book = std::move(*read);
    }
    // Count before the move on the next line, because book's contents can't be relied on
    // afterwards.
    const size_t count = book.all().size();
    social::SocialServer server(options, std::move(book));
    // The text is built when the lambda is called, since base() asks the server for its port and
    // port 0 is not yet a real one here.
    return peers::runUntilSignal("hoop-social", server, [&] {
        return server.base() + "api/signin (" + std::to_string(count) + " test accounts)";
    });
}
