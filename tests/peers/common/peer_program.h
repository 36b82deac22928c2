// A stand-in server's program run as a child process, for the tests of its
// command line: started with its arguments, its standard output on a pipe so
// the test reads the port it prints, and stopped with a signal.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace peertest {

class PeerProgram {
public:
    // `exe` with `args` (argv[1..]); started() is false when it could not be.
    PeerProgram(const std::string& exe, std::vector<std::string> args);
    // A child still running is killed and reaped.
    ~PeerProgram();
    PeerProgram(const PeerProgram&) = delete;
    PeerProgram& operator=(const PeerProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // The first line it prints: the port it listens on; 0 when it printed no
    // number before it closed its output.
    int port();
    // Sends `signal` and waits for the exit: its code, or 128 + the signal that
    // ended it; -1 when there is no child.
    int stop(int signal);

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

} // namespace peertest
