// The hoop-otp program: takes its settings from the command line, prints its
// port, serves, and exits cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <httplib.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

TEST(OtpProgram, ServesWithItsSettingsAndStopsOnSigterm) {
    const std::string exe = std::string(HOOP_BINARY_DIR) + "/peers/otp/hoop-otp";
    std::vector<std::string> args = {exe, "--port", "0", "--app-id", "1-2345-6789-0123-456", "--secret",
                                     "abcdefghijklmnop", "--prefix", "ABCDEFGHIJKL", "--check-secret", "cs"};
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
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string line;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    close(fds[0]);
    const int port = line.empty() ? 0 : std::stoi(line);
    ASSERT_GT(port, 0) << line;

    httplib::Client c("127.0.0.1", port);
    auto good = c.Post("/v1.7/auth_smart.php", "AppID=1-2345-6789-0123-456&SecretKey=abcdefghijklmnop",
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_NE(good->body.find("SessionID"), std::string::npos);
    auto defaults = c.Post("/v1.7/auth_smart.php", "AppID=7-5186-0342-8817-465&SecretKey=Lq7HmV2cTe9NwB4s",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->status, 403);
    auto check = c.Post("/check/verified", R"({"secret":"cs","msisdn":"60123456789"})", "application/json");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(OtpProgram, RefusesBadArguments) {
    const std::string exe = std::string(HOOP_BINARY_DIR) + "/peers/otp/hoop-otp";
    for (const std::string& args : std::vector<std::string>{"--port 70000", "--app-id", "--frobnicate 1", "--secret ''"}) {
        const int rc = std::system((exe + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
    }
}

} // namespace
