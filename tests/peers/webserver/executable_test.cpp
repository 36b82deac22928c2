// The hoop-webserver program: prints its port, serves, and exits cleanly on
// SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/peers/webserver/push_device.h"
#include "tests/peers/webserver/web_client.h"

// Runs the built hoop-webserver program as a child process and judges it from outside, by its
// standard output, its HTTP replies and its exit code. A serving child prints its port as the
// first line, and reading that line also tells the test that it may connect. The order is the same
// throughout: spawn, read the pipe, close it, talk to the server, send a signal, then wait for the
// exit code. The publish, list and remove commands end by themselves and need no signal. The child
// is given this process's environment.
extern char** environ;

namespace webtest {
namespace {

// Both stay -1 when there is no process or no pipe. Nothing is released automatically: the holder
// closes out and collects the process with waitExit.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts the program with its standard output on a pipe and returns the reading end. If the pipe
// cannot be made, both members are -1; if only the start fails, pid is -1 but out is still open.
Child spawnServer(std::vector<std::string> args) {
    const std::string exe = std::string(HOOP_BINARY_DIR) + "/peers/webserver/hoop-webserver";
    args.insert(args.begin(), exe);
    // The pointers lead into the strings of args, so args must not change from here until the
    // process has been started.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These steps run in the child, in this order, before the program starts: its output goes to
    // the pipe, and the reading end, which it has no use for, is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    Child c;
    // posix_spawn returns an error number instead of setting errno, and pid has no defined value
    // after a failure, hence the explicit -1.
    if (posix_spawn(&c.pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process holds the writing end too, a reader never sees the end of the
    // output, and readAllLines would wait forever.
    close(pipeFds[1]);
    c.out = pipeFds[0];
    return c;
}

// Reads one byte at a time so that nothing after the newline is taken from the pipe. A child that
// ends without printing gives an empty string, which the callers check for.
std::string readLine(int fd) {
    std::string line;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n')
        line += ch;
    return line;
}

// A death by signal is told apart from an exit: a process killed by SIGTERM (15) gives 143, so the
// 0 the tests expect means that the program handled the signal and returned normally.
int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WebServerProgram, ServesOnThePrintedPortAndStopsOnSignals) {
    for (int sig : {SIGTERM, SIGINT}) {
        // The low iteration count keeps password hashing quick.
        Child c = spawnServer({"--key", kKey, "--password-iterations", "10"});
        ASSERT_GT(c.pid, 0);
        const std::string port = readLine(c.out);
        close(c.out);
        ASSERT_FALSE(port.empty());
        const std::string root = "http://127.0.0.1:" + port + "/";
        const Fields f = {{"GID", "nobody"}, {"hash", appHash({"nobody"})}};
        EXPECT_EQ(postRaw(root, std::string(kDev) + "postlogout.php", encodeForm(f)).status,
                  403); // no session
        kill(c.pid, sig);
        EXPECT_EQ(waitExit(c.pid), 0) << sig;
    }
}

// Sends the same request as the test above. Only the flag differs, and it moves the answer from
// 403 for the missing session to 404 for the unknown player.
TEST(WebServerProgram, LegacyClientsFlagServesRequestsWithoutASession) {
    Child c = spawnServer({"--key", kKey, "--legacy-clients", "--password-iterations", "10"});
    ASSERT_GT(c.pid, 0);
    const std::string port = readLine(c.out);
    close(c.out);
    ASSERT_FALSE(port.empty());
    const Fields f = {{"GID", "nobody"}, {"hash", appHash({"nobody"})}};
    EXPECT_EQ(
        postRaw("http://127.0.0.1:" + port + "/", std::string(kDev) + "postlogout.php", encodeForm(f)).status,
        404); // served: an unknown player
    kill(c.pid, SIGTERM);
    EXPECT_EQ(waitExit(c.pid), 0);
}

TEST(WebServerProgram, RefusesToRunWithoutAKeyOrWithHalfAPushService) {
    // The push address and its REST key are valid only together, so each is tried without the
    // other.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "0"},
                                          {"--key", kKey, "--push", "http://127.0.0.1:1/"},
                                          {"--key", kKey, "--push-rest-key", "k"}}) {
        Child c = spawnServer(args);
        ASSERT_GT(c.pid, 0);
        close(c.out);
        // No signal is sent: the program has to give up by itself with exit code 2, and the wait
        // would not end if it began to serve.
        EXPECT_EQ(waitExit(c.pid), 2) << args.back();
    }
}

TEST(WebServerProgram, DeliversPlayerMessagesThroughThePushServiceItIsGiven) {
    push::Options po;
    po.restKey = "program-rest-key";
    push::PushServer pushService(po);
    ASSERT_TRUE(pushService.start());
    // The REST key has to equal the one the push service was set up with.
    Child c = spawnServer({"--key", kKey, "--password-iterations", "10", "--push", pushService.base(),
                           "--push-rest-key", "program-rest-key"});
    ASSERT_GT(c.pid, 0);
    const std::string port = readLine(c.out);
    close(c.out);
    ASSERT_FALSE(port.empty());
    const std::string root = "http://127.0.0.1:" + port + "/";
    // Two players (id and session token from the registration), the receiver's phone.
    std::vector<std::pair<std::string, std::string>> players;
    for (const char* name : {"ann", "ben"}) {
        const Fields reg = {{"username", name},   {"password", "secret1"},     {"email", "x@example.com"},
                            {"country", "Japan"}, {"gender", "Female"},        {"birthday", "05/03/100"},
                            {"imagepicked", "0"}, {"hash", appHash({"Japan"})}};
        const Answer a = postRaw(root, std::string(kProd) + "createrecord_T3.php", encodeForm(reg));
        ASSERT_EQ(a.records.size(), 1u) << a.body;
        // The registration reply carries the new player's id in column 1 and the session token in
        // column 3.
        players.emplace_back(a.at(0, 1), a.at(0, 3));
    }
    PushDevice phone(pushService.port());
    // The names refer to elements of players, so the vector must not grow or shrink while they are
    // in use.
    const auto& [ann, annSession] = players[0];
    const auto& [ben, benSession] = players[1];
    const Fields ospid = {{"username", "ann"},
                          {"GID", ann},
                          {"OSPID", phone.id},
                          {"hash", appHash({ann})},
                          {"session", annSession}};
    ASSERT_EQ(postRaw(root, std::string(kProd) + "postospid_T2.php", encodeForm(ospid)).status, 200);
    // The hash is made from the receiver's id, while the session is the sender's.
    const Fields msg = {
        {"msg", "ben is challenging you (ann)."},       {"TargetGID", ann},       {"GIDSender", ben},
        {"ForSenderMsg", "You are challenging (ann)."}, {"hash", appHash({ann})}, {"session", benSession}};
    ASSERT_EQ(postRaw(root, std::string(kProd) + "pushmsg2other_T3.php", encodeForm(msg)).status, 200);
    EXPECT_EQ(phone.receive(1), Strings{"ben is challenging you (ann)."});
    kill(c.pid, SIGTERM);
    EXPECT_EQ(waitExit(c.pid), 0);
}

// Reads until the writing end is closed, normally when the child exits, so it suits commands that
// finish and would block on a server that keeps running.
std::string readAllLines(int fd) {
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

TEST(WebServerProgram, PublishListAndRemoveWorkOnTheDatabaseAServerThenServes) {
    TempFolder dir;
    const std::string db = (dir / "web.db").string();
    const auto run = [&](std::vector<std::string> args, std::string* out = nullptr) {
        Child c = spawnServer(std::move(args));
        // The output is drained before the wait: a child that filled the pipe would block in its
        // write and never exit.
        const std::string text = readAllLines(c.out);
        close(c.out);
        if (out) *out = text;
        return waitExit(c.pid);
    };
    // Starting from an emptied list makes the contents below depend only on what is published
    // here. It also shows that removing works on a database file that is new.
    ASSERT_EQ(run({"remove", "all", "--db", db}), 0);
    ASSERT_EQ(run({"publish", "tip", "Shoot with a high arc", "--db", db}), 0);
    ASSERT_EQ(run({"publish", "announcement", "Finals on Sunday", "--db", db}), 0);
    std::string listed;
    ASSERT_EQ(run({"list", "--db", db}, &listed), 0);
    // The tabs on both sides match the kind as a whole column, not as a word inside some text.
    EXPECT_NE(listed.find("\ttip\t"), std::string::npos) << listed;
    EXPECT_NE(listed.find("\tannouncement\t"), std::string::npos) << listed;
    EXPECT_EQ(run({"publish", "tip", "no database"}), 2);

    Child c = spawnServer({"--key", kKey, "--db", db, "--password-iterations", "10"});
    const std::string port = readLine(c.out);
    close(c.out);
    ASSERT_FALSE(port.empty());
    const Fields f = {{"GID", "anyone"}, {"hash", appHash({"anyone"})}};
    const Answer a =
        postRaw("http://127.0.0.1:" + port + "/", std::string(kProd) + "get_notice.php", encodeForm(f));
    ASSERT_TRUE(a.has("GETNOTICE_OK"));
    // Two items were published, but this script returns the tip alone.
    ASSERT_EQ(a.records.size(), 1u);
    EXPECT_EQ(a.at(0, 1), "Shoot with a high arc");
    kill(c.pid, SIGTERM);
    EXPECT_EQ(waitExit(c.pid), 0);
}

} // namespace
} // namespace webtest
