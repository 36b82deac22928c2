// Whole apps against the stand-in web server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "app/account/account_screens.h"
#include "platform/http/http_client.h"
#include "server/server_client.h"
#include "server_fixture.h"

namespace {

void registerAccount(ServerApp& t, const std::string& name, const std::string& password) {
    auto& c = t.core();
    c.g_str_Username = name;
    c.g_str_Password = password;
    c.g_str_Email = name + "@example.com";
    c.g_str_Country = "Singapore";
    c.g_str_Gender = "Male";
    c.g_str_Birthday = "1-1-1990";
    ASSERT_TRUE(t.run(c.server().Post_Register()));
}

// The machine's UTC date `offset` seconds from now, as "5-Jan-2021".
std::string utcDate(int64_t offset) {
    using namespace std::chrono;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const year_month_day d{floor<days>(system_clock::now() + seconds{offset})};
    return std::to_string(static_cast<unsigned>(d.day())) + "-" +
           kMonths[static_cast<unsigned>(d.month()) - 1] + "-" + std::to_string(static_cast<int>(d.year()));
}

void registerNew(ServerApp& t, const std::string& name, const std::string& password) {
    registerAccount(t, name, password);
    ASSERT_GT(t.core().g_str_GID.size(), 3u) << t.logText();
}

bool logon(ServerApp& t, const std::string& name, const std::string& password) {
    auto& c = t.core();
    c.g_str_Username = name;
    c.g_str_Password = password;
    EXPECT_TRUE(t.run(c.server().Post_Login()));
    return c.g_str_GID.size() > 3;
}

TEST(ServerApp, RegisterLogonAndTheHeartbeatKeepsServerTime) {
    auto web = startWebServer();
    TempDir dir;
    {
        ServerApp t(dir.path(), web->root());
        registerNew(t, "alice", "pw-alice");
        EXPECT_EQ(t.core().g_str_Menu_Cur, "3");
    }
    TempDir dir2;
    ServerApp t(dir2.path(), web->root());
    auto& c = t.core();
    ASSERT_TRUE(logon(t, "alice", "pw-alice"));
    EXPECT_EQ(c.g_str_Menu_Cur, "3");
    EXPECT_EQ(c.g_str_Country, "Singapore");

    // The frame work sends the heartbeat by itself about every 2.5 s.
    for (int i = 0; i < 200 && c.g_l_sec_TimeInServerFrom2016 == 0; ++i) {
        t.eng().waitForIo(0.02);
        t.frames(1);
    }
    EXPECT_GT(c.g_l_sec_TimeInServerFrom2016, 0);
    EXPECT_EQ(c.g_n_NetStatus, 1);
    EXPECT_NEAR(static_cast<double>(c.g_l_Time2ServerDelta),
                static_cast<double>(c.server().LocalSecondsSinceYear1() - c.g_l_sec_TimeInServerFrom2016), 2);
    EXPECT_GT(c.g_n_LastOnlineDate, 0);
    // The profile's last-online date is the server's (UTC) date of today.
    const std::string shown = c.server().serverTime2Local_Date(c.g_n_LastOnlineDate);
    EXPECT_TRUE(shown == utcDate(0) || shown == utcDate(-86400)) << shown << " is not " << utcDate(0);
    EXPECT_NE(t.logText().find("send2server Get_Training"), std::string::npos);
}

// After a restart the logon fills the main menu's name and world-ranking
// line, with the rank the games show: 0 before any arcade best, then the
// server's rank of that best.
TEST(ServerApp, TheLogonFillsTheMenusRankLineWithTheGamesRank) {
    auto web = startWebServer();
    {
        TempDir dir;
        ServerApp t(dir.path(), web->root());
        registerNew(t, "dora", "pw-dora");
        EXPECT_EQ(t.text("plpicrank_tex_rank"), "dora\n World Ranking: 0");
        EXPECT_TRUE(t.run(t.core().server().Post_Logout())); // else the account stays in use for 15 s
        registerNew(t, "eve", "pw-eve");
        t.core().g_str_BestACProcess = "1_1_2@1_2_2@";
        EXPECT_TRUE(t.run(t.core().server().Post_BestAC()));
        EXPECT_TRUE(t.run(t.core().server().Post_Logout()));
    }
    struct Case {
        const char* name;
        const char* password;
        int rank;
    } cases[] = {{"dora", "pw-dora", 0}, {"eve", "pw-eve", 1}};
    for (const auto& c : cases) {
        TempDir dir;
        ServerApp t(dir.path(), web->root());
        ASSERT_TRUE(logon(t, c.name, c.password));
        EXPECT_EQ(t.core().g_n_WorldRank, c.rank) << c.name;
        EXPECT_EQ(t.text("plpicrank_tex_rank"),
                  std::string(c.name) + "\n World Ranking: " + std::to_string(c.rank));
    }
}

TEST(ServerApp, WrongPasswordAndTakenNameAreRefused) {
    auto web = startWebServer();
    TempDir dir;
    ServerApp t(dir.path(), web->root());
    registerNew(t, "bob", "bob-right");
    const std::string gid = t.core().g_str_GID;
    ASSERT_GT(gid.size(), 3u);

    TempDir dir2;
    ServerApp other(dir2.path(), web->root());
    EXPECT_FALSE(logon(other, "bob", "bob-wrong"));
    EXPECT_EQ(other.text("logpage_tex_msg"), "Username or password isn't correct");

    registerAccount(other, "bob", "bob-another");
    EXPECT_EQ(other.core().g_str_GID, "");
    if (auto* label = other.widget<engine::Text>("pgAcc_tex_username")) {
        EXPECT_EQ(label->text, " Username is existing.");
    }
}

TEST(ServerApp, AnAccountWithARecentHeartbeatIsStillInUse) {
    auto web = startWebServer();
    TempDir dir;
    ServerApp first(dir.path(), web->root());
    registerNew(first, "carol", "carol-pw");
    ASSERT_TRUE(first.run(first.core().server().Post_UpdateTime()));
    ASSERT_GT(first.core().g_l_sec_TimeInServerFrom2016, 0) << first.logText();

    TempDir dir2;
    ServerApp second(dir2.path(), web->root());
    EXPECT_FALSE(logon(second, "carol", "carol-pw"));
    EXPECT_EQ(second.text("logpage_tex_msg"), "The account is still in use. Please wait for 15 seconds.");

    // After a logout the account is free at once.
    ASSERT_TRUE(first.run(first.core().server().Post_Logout()));
    EXPECT_TRUE(logon(second, "carol", "carol-pw"));
}

// The session token of each logon lives in memory only, goes with every
// request for the player's own account and ends at the logout.
TEST(ServerApp, TheSessionTokenIsKeptInMemoryOnlyAndEndsAtTheLogout) {
    auto web = startWebServer();
    TempDir dir;
    {
        ServerApp t(dir.path(), web->root());
        auto& c = t.core();
        registerNew(t, "gina", "gina-pw");
        const std::string first = c.server().sessionToken;
        EXPECT_EQ(first.size(), 32u);
        ASSERT_TRUE(t.run(c.server().Post_Logout()));
        ASSERT_TRUE(logon(t, "gina", "gina-pw"));
        EXPECT_EQ(c.server().sessionToken.size(), 32u);
        EXPECT_NE(c.server().sessionToken, first);
        c.g_l_sec_TimeInServerFrom2016 = 0;
        ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
        EXPECT_GT(c.g_l_sec_TimeInServerFrom2016, 0) << t.logText();
        // Another device's token does not act for this player.
        const std::string own = c.server().sessionToken;
        c.server().sessionToken = first;
        c.g_l_sec_TimeInServerFrom2016 = 0;
        ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
        EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, 0);
        c.server().sessionToken = own;
        c.account().Logout();
        EXPECT_EQ(c.server().sessionToken, "");
    }
    // The next start, from the same save file, knows no token.
    ServerApp t(dir.path(), web->root());
    EXPECT_EQ(t.core().server().sessionToken, "");
}

TEST(ServerApp, AHeartbeatSentJustBeforeTheLogoutDoesNotBlockTheNextLogon) {
    auto web = startWebServer();
    TempDir dir;
    ServerApp first(dir.path(), web->root());
    registerNew(first, "frank", "frank-pw");
    auto& c = first.core();
    ASSERT_TRUE(first.run(c.server().Post_UpdateTime()));
    // Both posts are on their way at once; the server may take them in
    // either order.
    auto beat = first.eng().StartCoroutine(c.server().Post_UpdateTime());
    c.account().onClick_Set_Logout();
    for (int i = 0; i < 100 && (first.eng().routines().running(beat) || c.server().Http().pending() > 0);
         ++i) {
        first.eng().waitForIo(0.05);
        first.frames(1);
    }
    first.frames(10); // the periodic work sends nothing more

    TempDir dir2;
    ServerApp second(dir2.path(), web->root());
    EXPECT_TRUE(logon(second, "frank", "frank-pw")) << second.text("logpage_tex_msg");
}

TEST(ServerApp, ServerDownCompletesRequestsWithAnErrorAndChangesNothing) {
    auto web = startWebServer();
    TempDir dir;
    ServerApp t(dir.path(), web->root());
    auto& c = t.core();
    registerNew(t, "dave", "dave-pw");
    c.g_f_Time2PeriodUpdate = -1e6f; // only the heartbeats of this test, none of the periodic work
    ASSERT_TRUE(t.run(c.server().Post_UpdateTime()));
    const int64_t serverNow = c.g_l_sec_TimeInServerFrom2016;
    const int64_t delta = c.g_l_Time2ServerDelta;

    c.server().Http().closeIdleConnections(1.0); // else the server's stop waits for the kept connection
    web->stop();
    EXPECT_TRUE(t.run(c.server().Post_UpdateTime()));
    EXPECT_TRUE(t.run(c.server().Post_Login()));
    EXPECT_EQ(c.g_l_sec_TimeInServerFrom2016, serverNow);
    EXPECT_EQ(c.g_l_Time2ServerDelta, delta);
    EXPECT_NE(t.logText().find("postupdatetime_T5.php failed"), std::string::npos);
    t.frames(30); // the app keeps running

    // Back on the same address with its data.
    ASSERT_TRUE(web->start());
    EXPECT_TRUE(t.run(c.server().Post_UpdateTime()));
    EXPECT_GE(c.g_l_sec_TimeInServerFrom2016, serverNow);
}

} // namespace

namespace {

int peerCommand(TestApp& t, std::vector<std::string> args) {
    std::ostringstream out, err;
    const engine::Command* cmd = t.eng().commands().find("peer");
    if (!cmd) return -1;
    engine::CommandContext ctx{out, err, args, ""};
    return (*cmd)(ctx);
}

TEST(EmbeddedWebServer, RunsWhenNoBasesAreConfiguredAndCanBeSwitchedOffAndOn) {
    TempDir dir;
    ServerApp t(dir.path(), "");
    const std::string base = t.core().config().serverBaseProd;
    EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
    EXPECT_EQ(t.core().config().serverBaseDev, base);
    registerNew(t, "erin", "erin-pw");

    EXPECT_EQ(peerCommand(t, {"webserver", "off"}), 0);
    EXPECT_TRUE(t.run(t.core().server().Post_UpdateTime()));
    EXPECT_EQ(t.core().g_l_sec_TimeInServerFrom2016, 0);
    EXPECT_EQ(peerCommand(t, {"webserver", "on"}), 0);
    // Same address, same accounts.
    EXPECT_EQ(t.core().config().serverBaseProd, base);
    EXPECT_TRUE(t.run(t.core().server().Post_UpdateTime()));
    EXPECT_GT(t.core().g_l_sec_TimeInServerFrom2016, 0);

    EXPECT_EQ(peerCommand(t, {"webserver", "sideways"}), 2);
    EXPECT_EQ(peerCommand(t, {"rooms", "off"}), 2);
}

TEST(EmbeddedWebServer, ConfiguredBasesAreUsedAsTheyAre) {
    TempDir dir;
    ServerApp t(dir.path(), "http://127.0.0.1:9/");
    EXPECT_EQ(t.core().config().serverBaseProd, "http://127.0.0.1:9/");
    // Nothing to switch: the OTP stand-in runs in process, the web server does not.
    EXPECT_EQ(peerCommand(t, {"webserver", "off"}), 2);
}

} // namespace
