// A whole app with the simulated hoop connected, and the handles the play
// modes' tests use: the single-player controller, the sound player, the link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/vn_ble_core.h"
#include "modes/vn_mode_singleplayer.h"
#include "modes/vn_sfx_music.h"
#include "tests/app/app_fixture.h"

class ModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.start()) << (app.errors.empty() ? "" : app.errors.front());
        for (int i = 0; i < 600 && ble().g_n_BluetoothConnect != 2; ++i)
            frames(1);
        ASSERT_EQ(ble().g_n_BluetoothConnect, 2) << "the simulated hoop did not connect";
        core().g_str_Menu_Cur = "3.0";
        frames(2);
    }

    // Frames with a heartbeat answered in each: the player is not logged on,
    // so without it the network watch would freeze the app after 15 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.frames(1);
            core().g_f_Time2ReceiveUpdate = 0;
        }
    }
    vn_core& core() { return app.core(); }
    vn_mode_singleplayer& sp() { return *app.eng().component<vn_mode_singleplayer>(); }
    vn_sfx_music& sfx() { return *app.eng().component<vn_sfx_music>(); }
    vn_ble_core& ble() { return *app.eng().component<vn_ble_core>(); }
    ble::HoopState hoop() { return ble().hoopControl()->state().value_or(ble::HoopState{}); }
    void seconds(double s) { frames(static_cast<int>(s * 30 + 0.5)); }

    // Runs frames until the game step is `step`, at most `limit` seconds.
    bool untilStep(int step, double limit = 90) {
        for (int i = 0; i < static_cast<int>(limit * 30) && core().g_nCountDownStage != step; ++i)
            frames(1);
        return core().g_nCountDownStage == step;
    }
    // A made basket (sensor 2) or a rim hit from the simulated hoop; the link
    // raises it a few frames later.
    void shot() { ASSERT_TRUE(ble().hoopControl()->act(ble::HoopAction::Shot2)); }
    void rim() { ASSERT_TRUE(ble().hoopControl()->act(ble::HoopAction::Rim2)); }
    // A basket raised straight in the link's flag, consumed by this frame's step routine.
    void flagShot() { ble().g_b_Shot2_Hit = true; }
    // Every value the hoop's time display showed, in order, over `frames` frames.
    std::vector<int> hoopTimes(int count) {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            frames(1);
            int t = hoop().time;
            if (seen.empty() || seen.back() != t) seen.push_back(t);
        }
        return seen;
    }
    bool queued(const std::string& request) {
        for (auto& s : core().g_lis_SData)
            if (s.bReq && s.sType == request) return true;
        return app.logText().find("send2server " + request + "\n") != std::string::npos;
    }
    bool earned(int t0, int t1) {
        int n = 0;
        for (auto& d : core().g_lis_AchieveDoneUser)
            n += d.nType0 == t0 && d.nType1 == t1;
        return n == 1;
    }
    bool pressable(const char* name) {
        auto* w = app.eng().scene().find(name);
        return w && w->shown() && w->interactable;
    }
    void press(const char* name) {
        auto* w = app.eng().scene().find(name);
        ASSERT_TRUE(w && w->shown()) << name << " is not shown";
        app.eng().fire(*w, engine::Event{});
    }

    TempDir dir;
    TestApp app{dir.path(), 1};
};
