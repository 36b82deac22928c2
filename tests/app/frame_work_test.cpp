// vn_core's standing work against the in-process simulated hoop: the hoop
// status watch, the keep-alive, the lost-hoop and lost-server panels, the
// app's frame clock and the periodic timers.
#include <gtest/gtest.h>

#include "app/local_ip.h"
#include "app_fixture.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "engine/widgets.h"

namespace {

// Runs a whole app frame by frame against the simulated hoop, with no server to answer it, and
// checks what the core makes of both. A test usually waits with `until` for a link state, acts on
// the hoop or a widget, then reads sprites, texts and timers off the core. Limits are in app time,
// because each frame moves the manual clock by 1/30 s, so `until(..., 60.0)` means at most 1800
// frames and not a minute of waiting. A logged-on account decides whether a lost hoop restarts the
// link or freezes the app.
struct FrameApp : TestApp {
    explicit FrameApp(const std::filesystem::path& dir, std::string deviceIp = "")
        : TestApp(dir, 7, [&](HoopAppOptions& o) {
              // A server that refuses every connection: no heartbeat is ever answered.
              o.config.serverBaseProd = "http://127.0.0.1:9/";
              o.config.serverBaseDev = "http://127.0.0.1:9/";
              // The base constructor calls this lambda before it returns, so the captured
              // parameter is still alive here. An empty string leaves the address to be read from
              // the interfaces.
              o.config.deviceIp = deviceIp;
          }) {
        EXPECT_TRUE(start()) << (errors.empty() ? "" : errors.front());
    }
    vn_ble_core& ble() { return *eng().component<vn_ble_core>(); }
    // Falls back to a default-constructed state when the control has none to give, so callers need
    // no check of their own.
    ble::HoopState hoop() { return ble().hoopControl()->state().value_or(ble::HoopState{}); }
    // Adding 0.5 rounds to the nearest frame instead of cutting down: 1.5 s is 45 frames, 0.5 s is
    // 15.
    void seconds(double s) { frames(static_cast<int>(s * 30 + 0.5)); }
    // Runs frames until `done` or `limit` seconds of app time.
    template <class F> bool until(F done, double limit) {
        // The condition is tested before each frame, so one that already holds costs no app time.
        for (int i = 0; i < static_cast<int>(limit * 30); ++i) {
            if (done()) return true;
            frames(1);
        }
        // One last look, since the final frame of the loop ran after its check.
        return done();
    }
};

TEST(FrameWork, HoopConnectsIsAcknowledgedAndKeptAlive) {
    TempDir dir;
    FrameApp t(dir.path());
    auto& c = t.core();
    ASSERT_TRUE(t.until([&] { return t.ble().g_n_BluetoothConnect == 2; }, 4.0));
    EXPECT_EQ(c.plvnlogo_img_ble->sprite, "pic/bluetooth1");
    EXPECT_EQ(c.pgSet_tex_BLE->text, "Connected");
    EXPECT_EQ(c.pgSet_btn_BLE->sprite, "btn/button_bar_3w");
    EXPECT_EQ(c.hmpage_tex_msg->text, "Connected. (Sucessful)");
    EXPECT_FALSE(c.pgHome_BLE->activeSelf());

    // About once a second the hoop's time display is set to 88.
    t.seconds(1.5);
    EXPECT_EQ(t.hoop().time, 88);
    int64_t before = t.hoop().writes;
    t.seconds(5);
    int64_t perFiveSeconds = t.hoop().writes - before;
    // Five seconds hold about five keep-alives, each written about twice, so near 10 writes; the
    // bounds also accept single writes at the low end and one extra pair at the high end.
    EXPECT_GE(perFiveSeconds, 4);
    EXPECT_LE(perFiveSeconds, 12) << "each keep-alive text is written about twice";

    // Not while a game panel is shown.
    c.gobj_panel_single_game->SetActive(true);
    t.seconds(0.5);
    // The baseline is taken 15 frames after the panel opens, so a write that still lands in that
    // time does not count against the silence checked next.
    before = t.hoop().writes;
    t.seconds(3);
    EXPECT_EQ(t.hoop().writes, before);
}

TEST(FrameWork, LostHoopOnTheHomePageRestartsTheLinkAfterTheErrorLimit) {
    TempDir dir;
    FrameApp t(dir.path());
    ASSERT_TRUE(t.until([&] { return t.ble().g_n_BluetoothConnect == 2; }, 4.0));
    ASSERT_TRUE(t.ble().hoopControl()->act(ble::HoopAction::PowerOff));
    // Nobody is logged on and no screen was opened, so the loss leads to a new scan and not to the
    // freezing panel of the next test.
    ASSERT_TRUE(t.until([&] { return t.core().hmpage_tex_msg->text == "Scanning..."; }, 60.0))
        << "errors: " << t.ble().g_nErrorCount;
    EXPECT_TRUE(t.core().pgHome_BLE->activeSelf());
    ASSERT_TRUE(t.ble().hoopControl()->act(ble::HoopAction::PowerOn));
    EXPECT_TRUE(t.until([&] { return t.ble().g_n_BluetoothConnect == 2; }, 10.0));
}

TEST(FrameWork, LostHoopWhileLoggedOnFreezesTheAppBehindItsPanel) {
    TempDir dir;
    FrameApp t(dir.path());
    auto& c = t.core();
    ASSERT_TRUE(t.until([&] { return t.ble().g_n_BluetoothConnect == 2; }, 4.0));
    // The account id and screen 3 together put the app in the logged-on state; both must be set
    // before the hoop is switched off.
    c.g_str_GID = "12345";
    t.go("3");
    ASSERT_TRUE(t.ble().hoopControl()->act(ble::HoopAction::PowerOff));
    ASSERT_TRUE(t.until([&] { return c.gobj_panel_ble_disconnect->shown(); }, 60.0));
    EXPECT_FLOAT_EQ(t.eng().time().timeScale, 0.01f);
    EXPECT_EQ(c.plvnlogo_img_ble->sprite, "pic/bluetooth2");
    EXPECT_EQ(c.pgSet_tex_BLE->text, "Disconnected");
    const float online = c.g_ACH_f_onlineTime_sec;
    for (int i = 0; i < 30; ++i) {
        t.frames(1);
        // The scale is 0.01 and not 0, yet the core's delta must be exactly 0: its clock stops for
        // any scale other than one, so nothing creeps forward.
        ASSERT_EQ(c.deltaTime, 0.0f);
    }
    EXPECT_EQ(c.g_ACH_f_onlineTime_sec, online) << "no timer advances while frozen";
}

TEST(FrameWork, PeriodicTimersRunTwicePerFrameAndTheServerIsLostAfterFifteenSeconds) {
    TempDir dir;
    FrameApp t(dir.path());
    auto& c = t.core();
    c.g_str_GID = "12345";
    t.go("3");
    t.frames(1);
    EXPECT_EQ(c.g_n_NetStatus, 1);
    EXPECT_EQ(c.plvnlogo_img_net->sprite, "pic/net_on");

    const float online0 = c.g_ACH_f_onlineTime_sec;
    t.seconds(2);
    // 60 frames of 1/30 s, counted twice each, give 4 s of online time for 2 s of app time.
    EXPECT_NEAR(c.g_ACH_f_onlineTime_sec - online0, 4.0f, 0.1f) << "online time grows twice as fast";
    EXPECT_LT(c.g_f_Time2PeriodUpdate, 5.0f) << "the heartbeat timer fired about every 2.5 s";

    // Nobody answers the heartbeat: about 15 s in all, the network-lost panel.
    ASSERT_TRUE(t.until([&] { return c.gobj_panel_network_broken->shown(); }, 20.0));
    EXPECT_EQ(c.g_n_NetStatus, 0);
    EXPECT_EQ(c.plvnlogo_img_net->sprite, "pic/net_off");
    EXPECT_FLOAT_EQ(t.eng().time().timeScale, 0.01f);
    // This timer is counted twice per frame as well, so its 30 s limit is reached after about 15 s
    // of app time.
    EXPECT_GT(c.g_f_Time2ReceiveUpdate, 30.0f);
}

TEST(FrameWork, FlightModeHidesRegistrationOnTheHomePage) {
    for (const char* ip : {"0.0.0.0", "127.0.0.1", "192.168.1.20"}) {
        SCOPED_TRACE(ip);
        // Each address gets a new folder and a new app, so nothing saved in one pass reaches the
        // next.
        TempDir dir;
        FrameApp t(dir.path(), ip);
        t.frames(2);
        const bool offline = std::string(ip) != "192.168.1.20";
        EXPECT_EQ(t.core().pghm_btn_reg->activeSelf(), !offline);
        EXPECT_EQ(t.core().pghm_btn_sfactr->activeSelf(), !offline);
        EXPECT_EQ(t.core().pghm_tex_nointernet->activeSelf(), offline);
        EXPECT_EQ(t.core().GetLocalIPv4(), ip);
    }
}

TEST(FrameWork, WithoutAGivenAddressTheInterfacesAreRead) {
    TempDir dir;
    FrameApp t(dir.path());
    t.frames(2);
    // The expected address comes from the machine running the test, so both the online and the
    // offline outcome can pass.
    const std::string ip = localIPv4Address();
    EXPECT_EQ(t.core().GetLocalIPv4(), ip);
    const bool offline = ip == "0.0.0.0" || ip == "127.0.0.1";
    EXPECT_EQ(t.core().pghm_tex_nointernet->activeSelf(), offline);
}

TEST(FrameWork, DebugKeysSetTheVirtualRoomAllowance) {
    TempDir dir;
    FrameApp t(dir.path());
    t.frames(1);
    t.eng().services().pressKey("P");
    // A pressed key takes effect in the next frame, hence one frame after each press.
    t.frames(1);
    EXPECT_EQ(t.core().g_n_VRoomAllow, 15);
    t.eng().services().pressKey("L");
    t.frames(1);
    EXPECT_EQ(t.core().g_n_VRoomAllow, 5);
}

TEST(FrameWork, FrameClockIsWallTimeAndStopsWhileTheTimeScaleIsNotOne) {
    TempDir dir;
    FrameApp t(dir.path());
    t.frames(3);
    EXPECT_NEAR(t.core().deltaTime, 1.0f / 30, 1e-5f);
    t.eng().time().timeScale = 0;
    t.frames(1);
    EXPECT_EQ(t.core().deltaTime, 0.0f);
    // Time that passed while frozen is not counted once the scale is back.
    t.clock.advance(5.0);
    t.frames(1);
    EXPECT_EQ(t.core().deltaTime, 0.0f);
    t.eng().time().timeScale = 1;
    t.frames(2);
    EXPECT_NEAR(t.core().deltaTime, 1.0f / 30, 1e-5f);
}

} // namespace
