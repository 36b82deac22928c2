/*
 * Spawns a child with its standard output on a pipe, reads the port from the first line and later
 * signals and reaps the child. port() closes the pipe and stop() forgets the child, each setting
 * its member to -1. A second port() therefore gives 0, a second stop() gives -1, and the
 * destructor ends only what is left.
 */
#include "tests/peers/common/peer_program.h"

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace peertest {

PeerProgram::PeerProgram(const std::string& exe, std::vector<std::string> args) {
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or port() would wait forever on a child that
    // exits without printing a line.
    close(fds[1]);
    out_ = fds[0];
}

PeerProgram::~PeerProgram() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) stop(SIGKILL);
}

int PeerProgram::port() {
    std::string line;
    char ch;
    while (out_ >= 0 && read(out_, &ch, 1) == 1 && ch != '\n')
        line += ch;
    if (out_ >= 0) close(out_);
    out_ = -1;
    try {
        return line.empty() ? 0 : std::stoi(line);
    } catch (const std::exception&) {
        return 0;
    }
}

int PeerProgram::stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    const pid_t waited = waitpid(pid_, &status, 0);
    pid_ = -1;
    if (waited <= 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace peertest
