// The life of a stand-in server's program: start the server, print its port
// (one line on standard output, for whoever started the program), serve until
// SIGINT or SIGTERM, stop.
#pragma once

#include <iostream>
#include <string>
#include <string_view>

namespace peers {

// Blocks SIGINT and SIGTERM in the calling thread, so that the threads it
// starts from now on inherit the mask and never see them (waitForStopSignal
// takes them), and ignores SIGPIPE.
void blockStopSignals();
// Waits for SIGINT or SIGTERM (blocked by blockStopSignals) and returns it.
int waitForStopSignal();

// `server` has start(std::string* error), port() and stop(); `serving()` says
// what it serves, for the line on standard error. The exit code: 0 after a
// signal, 1 when the server does not start.
template <class Server, class Serving>
int runUntilSignal(std::string_view program, Server& server, Serving serving) {
    blockStopSignals();
    std::string error;
    if (!server.start(&error)) {
        std::cerr << program << ": " << error << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    std::cerr << program << ": serving " << serving() << "\n";
    waitForStopSignal();
    std::cerr << program << ": stopping\n";
    server.stop();
    return 0;
}

} // namespace peers
