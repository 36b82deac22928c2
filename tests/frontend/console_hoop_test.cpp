// The debug console runs script commands on a whole app; the hoop keys
// reach the simulated hoop and its displays show in the strip's view.
#include <gtest/gtest.h>

#include "device/vn_ble_core.h"
#include "frontend/desktop/debug_console.h"
#include "frontend/desktop/hoop_panel.h"
#include "tests/app/app_fixture.h"

namespace {

// Every line gets its own newline, so one search can span two neighbouring lines, such as a
// command's echo and its answer.
std::string joined(const std::deque<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += l + "\n";
    return s;
}

TEST(DebugConsole, RunsScriptCommandsAndShowsTheirOutputAndErrors) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    t.frames(2);
    desktop::DebugConsole console(*t.app);
    // Typed and submitted like a user's line, while the commands below go straight to run; the
    // history check at the end depends on that difference.
    console.type("get vn_core.g_str_Menu_Cur");
    console.submit();
    console.run("set vn_core.g_str_Menu_Cur 3");
    console.run("nonsense here");
    // Meant to fail: the value was just set to 3, and the console has to report both the expected
    // and the actual value.
    console.run("expect vn_core.g_str_Menu_Cur == 4");
    std::string out = joined(console.output());
    EXPECT_NE(out.find("> get vn_core.g_str_Menu_Cur\nvn_core.g_str_Menu_Cur=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("unknown command \"nonsense\""), std::string::npos) << out;
    EXPECT_NE(out.find("expected vn_core.g_str_Menu_Cur == 4, actual 3"), std::string::npos) << out;
    EXPECT_EQ(t.core().g_str_Menu_Cur, "3");
    EXPECT_TRUE(console.line().empty());
    // One step back gives the "get" line although three commands ran after it, so commands passed
    // to run stay out of the history.
    console.recall(-1);
    EXPECT_EQ(console.line(), "get vn_core.g_str_Menu_Cur") << "typed lines go to the history";
}

TEST(HoopKeys, PlayTheSimulatedHoopOnceTheLinkIsUp) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    std::string msg;
    EXPECT_FALSE(desktop::hoopKey(*t.app, 'x', &msg)) << "not a hoop key";
    auto* link = t.eng().component<vn_ble_core>();
    // The link needs a number of frames to come up. The limit ends the loop if it does not, and
    // the assertion after it then reports the failure.
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect < 1; ++i)
        t.frames(1);
    ASSERT_GE(link->g_n_BluetoothConnect, 1);
    desktop::HoopPanelView v = desktop::hoopPanelView(*t.app);
    EXPECT_TRUE(v.linked);
    EXPECT_FALSE(v.external);
    EXPECT_TRUE(v.known);

    ASSERT_TRUE(desktop::hoopKey(*t.app, ' ', &msg));
    EXPECT_EQ(msg, "basket");
    bool hit = false;
    // Looked at after every frame, stopping at the first hit, so the test doesn't depend on the
    // exact frame in which the basket arrives.
    for (int i = 0; i < 10 && !hit; ++i) {
        t.frames(1);
        hit = link->g_b_Shot2_Hit;
    }
    EXPECT_TRUE(hit) << "space is a made basket on sensor 2";

    ASSERT_TRUE(desktop::hoopKey(*t.app, 'o', &msg));
    EXPECT_EQ(msg, "hoop off");
    EXPECT_FALSE(desktop::hoopPanelView(*t.app).poweredOn);
    ASSERT_TRUE(desktop::hoopKey(*t.app, 'o', &msg));
    EXPECT_EQ(msg, "hoop on");
}

// Off the home page a lost hoop is marked handled (-2) and the link's status
// text keeps its last words, "Connected. (Sucessful)": the strip must not
// repeat them beside its red mark.
TEST(HoopKeys, TheStripCallsAHoopLostOffTheHomePageLost) {
    TempDir dir;
    TestApp t(dir.path());
    ASSERT_TRUE(t.start());
    auto* link = t.eng().component<vn_ble_core>();
    // Waits for 2, not just for 1 as above, so that the link is fully up before the page is
    // changed and the hoop switched off.
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect < 2; ++i)
        t.frames(1);
    ASSERT_EQ(link->g_n_BluetoothConnect, 2);
    // Has to come before the hoop is switched off, because the loss must happen away from the home
    // page to end in -2.
    t.go("3");
    std::string msg;
    ASSERT_TRUE(desktop::hoopKey(*t.app, 'o', &msg));
    for (int i = 0; i < 300 && link->g_n_BluetoothConnect != -2; ++i)
        t.frames(1);
    ASSERT_EQ(link->g_n_BluetoothConnect, -2);
    desktop::HoopPanelView v = desktop::hoopPanelView(*t.app);
    EXPECT_FALSE(v.linked);
    EXPECT_EQ(v.link, "lost");
    // While it looks for the hoop again, and once it found it.
    for (int i = 0; i < 600 && link->g_n_BluetoothConnect == -2; ++i) {
        t.frames(1);
        if (link->g_n_BluetoothConnect == -2) {
            ASSERT_NE(desktop::hoopPanelView(*t.app).link, "Connected. (Sucessful)") << "frame " << i;
        }
        // The hoop stays off for the first 300 frames, which covers the search, and is switched on
        // again here, leaving the other half of the loop for the link to return.
        if (i == 300) {
            ASSERT_TRUE(desktop::hoopKey(*t.app, 'o', &msg));
        }
    }
    EXPECT_EQ(desktop::hoopPanelView(*t.app).link, "connected");
}

TEST(HoopKeys, TheStripNamesAnExternalHoopSim) {
    TempDir dir;
    // Nothing exists at this path, so the link stays down and the strip's text comes from the
    // configured address alone.
    TestApp t(dir.path(), 7, [](HoopAppOptions& o) { o.config.hoop = "socket:/nonexistent/hoop.sock"; });
    ASSERT_TRUE(t.start());
    t.frames(3);
    desktop::HoopPanelView v = desktop::hoopPanelView(*t.app);
    EXPECT_TRUE(v.external);
    EXPECT_EQ(v.backend, "hoop-sim at /nonexistent/hoop.sock");
    EXPECT_FALSE(v.known) << "its displays are in its own terminal";
    EXPECT_FALSE(v.linked);
    std::string msg;
    // The key still counts as handled when the hoop cannot be reached; only the message tells the
    // user that the basket went nowhere.
    ASSERT_TRUE(desktop::hoopKey(*t.app, ' ', &msg));
    EXPECT_EQ(msg, "basket: the hoop is not reachable");
}

} // namespace
