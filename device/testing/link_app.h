// The hoop link alone in a headless engine on the manual clock, with the
// in-process simulated hoop behind it: the harness of the link's benchmarks
// and fuzz targets.
#pragma once

#include <memory>
#include <string_view>

#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/ble/sim_central.h"

namespace hoop::testing {

struct LinkApp {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    ble::SimCentral* sim = nullptr;
    vn_ble_core* link = nullptr;

    // Starts the link and runs frames until it has subscribed (status 1),
    // at most `maxFrames`; false when it did not.
    bool connect(int maxFrames) {
        auto central = std::make_unique<ble::SimCentral>(clock, [](std::string_view) {});
        sim = central.get();
        link = &engine.addComponent<vn_ble_core>(std::move(central));
        if (!engine.startWithScene(std::make_unique<engine::Scene>(), nullptr)) return false;
        for (int i = 0; i < maxFrames && link->g_n_BluetoothConnect != 1; ++i)
            frame();
        return link->g_n_BluetoothConnect == 1;
    }
    // One frame of 1/30 s; the log is drained so that it does not grow.
    void frame() {
        clock.advance(1.0 / 30);
        engine.frame();
        engine.log().takeNew();
    }
};

} // namespace hoop::testing
