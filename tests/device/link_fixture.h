// A headless app holding only the hoop link, on the manual clock, with the
// in-process simulated hoop (or another central) behind it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "platform/ble/sim_central.h"

struct LinkHarness {
    // Starts the app with a simulated hoop; `prepare` may change it first.
    void start(ble::HoopConfig config = {}, const std::function<void(ble::SimCentral&)>& prepare = {}) {
        auto central = std::make_unique<ble::SimCentral>(
            clock, [this](std::string_view l) { engine.log().line(l); }, std::move(config));
        sim = central.get();
        if (prepare) prepare(*sim);
        startWith(std::move(central));
    }
    void startWith(std::unique_ptr<ble::BleCentral> central) {
        link = &engine.addComponent<vn_ble_core>(std::move(central));
        std::vector<std::string> errors;
        ASSERT_TRUE(engine.startWithScene(std::make_unique<engine::Scene>(), &errors));
    }
    // Started and subscribed (status 1).
    void connect(ble::HoopConfig config = {}) {
        start(std::move(config));
        ASSERT_TRUE(runUntil([&] { return link->g_n_BluetoothConnect == 1; }, 3.0));
    }

    void frame(double dt = 1.0 / 30) {
        clock.advance(dt);
        if (beforeFrame) beforeFrame();
        engine.frame();
        for (auto& l : engine.log().takeNew())
            log.push_back(std::move(l));
    }
    void run(double seconds, double dt = 1.0 / 30) {
        for (double t = 0; t < seconds - 1e-9; t += dt)
            frame(dt);
    }
    bool runUntil(const std::function<bool()>& done, double seconds, double dt = 1.0 / 30) {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            frame(dt);
            if (done()) return true;
        }
        return false;
    }
    size_t logCount(std::string_view prefix) const {
        size_t n = 0;
        for (auto& l : log)
            if (l.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }
    bool logged(std::string_view line) const {
        for (auto& l : log)
            if (l == line) return true;
        return false;
    }
    void clearShots() {
        link->g_b_Shot1_Hit = link->g_b_Shot2_Hit = link->g_b_Shot1_Vib = link->g_b_Shot2_Vib = false;
    }
    // Runs a script command line; its output lines go to `out`, errors to `err`.
    int command(const std::string& line, std::string* out = nullptr, std::string* err = nullptr) {
        std::istringstream words(line);
        std::string name, w;
        words >> name;
        std::vector<std::string> args;
        while (words >> w)
            args.push_back(w);
        const size_t cut = line.find(' ');
        const std::string rest = cut == std::string::npos ? "" : line.substr(cut + 1);
        const engine::Command* cmd = engine.commands().find(name);
        if (!cmd) return -1;
        std::ostringstream o, e;
        engine::CommandContext ctx{o, e, args, rest};
        const int r = (*cmd)(ctx);
        if (out) *out = o.str();
        if (err) *err = e.str();
        return r;
    }

    // Runs before each frame, after the clock moved (a peer's turn).
    std::function<void()> beforeFrame;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    ble::SimCentral* sim = nullptr;
    vn_ble_core* link = nullptr;
    std::vector<std::string> log;
};

class LinkFixture : public ::testing::Test, public LinkHarness {};
