// The hoop-push program: prints its port, serves, exits cleanly on SIGTERM,
// and refuses to run without a REST key.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/peers/common/peer_program.h"
#include "tests/peers/push/push_fixture.h"

namespace pushtest {
namespace {

// Runs the executable from the build directory named by the HOOP_BINARY_DIR macro.
const std::string kExe = std::string(HOOP_BINARY_DIR) + "/peers/push/hoop-push";

TEST(PushProgram, ServesItsAppAndStopsOnSigterm) {
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the test then
    // connects to the port the program reports.
    peertest::PeerProgram program(kExe, {"--port", "0", "--app-id", "app-1", "--rest-key", "k"});
    ASSERT_TRUE(program.started());
    const int port = program.port();
    ASSERT_GT(port, 0);

    RawConnection c(port);
    const std::string body = R"({"app_id":"app-1"})";
    ASSERT_TRUE(c.write("POST /api/v1/players HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body));
    const auto r = c.read();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;

    EXPECT_EQ(program.stop(SIGTERM), 0);
}

TEST(PushProgram, RefusesBadArguments) {
    // Each row is a piece of shell command line, so the '' in the last one reaches the program as
    // an empty app id.
    for (const std::string& args : std::vector<std::string>{
             "", "--port 1", "--rest-key k --port x", "--rest-key k --bogus 1", "--rest-key k --app-id ''"}) {
        // std::system gives a wait status, so the exit code counts once WIFEXITED holds. Exit code
        // 2 also tells a refusal from the shell's 127 for a missing executable.
        const int rc = std::system((kExe + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
    }
}

} // namespace
} // namespace pushtest
