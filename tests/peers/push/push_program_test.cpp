// The hoop-push program: prints its port, serves, exits cleanly on SIGTERM,
// and refuses to run without a REST key.
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/peers/push/push_fixture.h"

extern char** environ;

namespace pushtest {
namespace {

const std::string kExe = std::string(HOOP_BINARY_DIR) + "/peers/push/hoop-push";

TEST(PushProgram, ServesItsAppAndStopsOnSigterm) {
    std::vector<std::string> args = {kExe, "--port", "0", "--app-id", "app-1", "--rest-key", "k"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, kExe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string line;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    close(fds[0]);
    const int port = line.empty() ? 0 : std::stoi(line);
    ASSERT_GT(port, 0) << line;

    RawConnection c(port);
    const std::string body = R"({"app_id":"app-1"})";
    ASSERT_TRUE(c.write("POST /api/v1/players HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    const auto r = c.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(PushProgram, RefusesBadArguments) {
    for (const std::string& args : std::vector<std::string>{"", "--port 1", "--rest-key k --port x", "--rest-key k --bogus 1",
                                                            "--rest-key k --app-id ''"}) {
        const int rc = std::system((kExe + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
    }
}

} // namespace
} // namespace pushtest
