// The play modes' cost: a whole app frame during arcade play (step 99, the
// simulated hoop connected, the announcer and sound player serving), and the
// heap allocations of such a frame without a basket.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "modes/vn_mode_singleplayer.h"

#include "bench/alloc_counter.h"

namespace {

// An app in arcade play on the simulated hoop.
struct ArcadeApp {
    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    bool ok = false;

    ArcadeApp() {
        HoopAppOptions opt;
        opt.config.dataDir =
            std::filesystem::temp_directory_path() / ("hoop-bench-modes-" + std::to_string(getpid()));
        std::filesystem::create_directories(opt.config.dataDir);
        opt.resourceDir = HOOP_RESOURCE_DIR;
        app = std::make_unique<HoopApp>(clock, opt);
        if (!app->start(nullptr)) return;
        auto& core = app->core();
        auto* ble = app->engine().component<vn_ble_core>();
        for (int i = 0; i < 600 && ble->g_n_BluetoothConnect != 2; ++i)
            frame();
        core.g_str_Menu_Cur = "3.0";
        frame();
        app->engine().component<vn_mode_singleplayer>()->onClick_PlayArcade();
        for (int i = 0; i < 600 && core.g_nCountDownStage != 99; ++i)
            frame();
        // A few seconds of play: texts, hoop time and the keep-shooting voice settle.
        for (int i = 0; i < 120; ++i)
            frame();
        ok = core.g_nCountDownStage == 99 && ble->g_n_BluetoothConnect == 2;
    }
    void frame() {
        clock.advance(1.0 / 30);
        app->frame();
        auto& core = app->core();
        // A heartbeat answered every frame (the player is not logged on), and
        // the stage kept inside its first three quarters so play goes on.
        core.g_f_Time2ReceiveUpdate = 0;
        if (core.g_f_Time > 40) core.g_f_Time = 5;
    }
};

void BM_ArcadePlayFrame(benchmark::State& state) {
    ArcadeApp a;
    if (!a.ok) {
        state.SkipWithError("arcade play did not start");
        return;
    }
    for (auto _ : state)
        a.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArcadePlayFrame);

void BM_ArcadePlayFrameAllocations(benchmark::State& state) {
    ArcadeApp a;
    if (!a.ok) {
        state.SkipWithError("arcade play did not start");
        return;
    }
    long before = bench_alloc::allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        a.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench_alloc::allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_ArcadePlayFrameAllocations);

} // namespace
