// The hoop-otp program: takes its settings from the command line, prints its
// port, serves, and exits cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <httplib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/peers/common/peer_program.h"

namespace {

// Points into the build tree, so the program has to be built before these tests run.
const std::string kExe = std::string(HOOP_BINARY_DIR) + "/peers/otp/hoop-otp";

TEST(OtpProgram, ServesWithItsSettingsAndStopsOnSigterm) {
    // Port 0 asks the system for a free port, so parallel runs do not collide. The real one comes
    // from program.port().
    peertest::PeerProgram program(kExe,
                                  {"--port", "0", "--app-id", "1-2345-6789-0123-456", "--secret",
                                   "abcdefghijklmnop", "--prefix", "ABCDEFGHIJKL", "--check-secret", "cs"});
    ASSERT_TRUE(program.started());
    const int port = program.port();
    ASSERT_GT(port, 0);

    httplib::Client c("127.0.0.1", port);
    auto good = c.Post("/v1.7/auth_smart.php", "AppID=1-2345-6789-0123-456&SecretKey=abcdefghijklmnop",
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_NE(good->body.find("SessionID"), std::string::npos);
    // The command line replaces the default credentials and does not add to them, so this pair
    // must be refused.
    auto defaults = c.Post("/v1.7/auth_smart.php", "AppID=7-5186-0342-8817-465&SecretKey=Lq1XnU7zDf5StF6x",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->status, 403);
    // The 200 shows only that the secret was accepted; the number itself was never verified.
    auto check = c.Post("/check/verified", R"({"secret":"cs","msisdn":"60123456789"})", "application/json");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);

    EXPECT_EQ(program.stop(SIGTERM), 0);
}

TEST(OtpProgram, RefusesBadArguments) {
    // A port out of range, an option without its value, an unknown option and an empty secret.
    for (const std::string& args :
         std::vector<std::string>{"--port 70000", "--app-id", "--frobnicate 1", "--secret ''"}) {
        // The shell turns '' into an empty argument. Exit code 2 also tells a refusal from a
        // program that could not be run, which the shell reports as 127.
        const int rc = std::system((kExe + " " + args + " >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << args;
    }
}

} // namespace
