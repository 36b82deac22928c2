// Whole-app costs: an idle frame on the home page, heap allocations in a
// steady idle frame, and start-up from nothing to the first built screen.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"

#include "bench/alloc_counter.h"

namespace {

std::filesystem::path benchDataDir() {
    auto d = std::filesystem::temp_directory_path() / ("hoop-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
}

HoopAppOptions options() {
    HoopAppOptions opt;
    opt.config.dataDir = benchDataDir();
    opt.resourceDir = HOOP_RESOURCE_DIR;
    return opt;
}

// The home page with nothing connected (Arg 0: the hoop switched off, so the
// link keeps scanning) and with the hoop connected (Arg 1: the once-a-second
// keep-alive goes out).
void BM_IdleFrameHomePage(benchmark::State& state) {
    engine::ManualClock clock;
    HoopApp app(clock, options());
    if (!app.start(nullptr)) {
        state.SkipWithError("start-up failed");
        return;
    }
    if (state.range(0) == 0) {
        auto* link = app.engine().component<vn_ble_core>();
        if (!link || !link->hoopControl() || !link->hoopControl()->act(ble::HoopAction::PowerOff)) {
            state.SkipWithError("the simulated hoop cannot be switched off");
            return;
        }
    }
    for (int i = 0; i < 60; ++i) {
        clock.advance(1.0 / 30);
        app.frame();
    }
    long before = bench_alloc::allocations();
    int64_t frames = 0;
    for (auto _ : state) {
        clock.advance(1.0 / 30);
        app.frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench_alloc::allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_IdleFrameHomePage)->Arg(0)->Arg(1);

// A logged-on player on the main menu with the hoop connected: every
// component runs, the keep-alive goes to the hoop once a second and the
// heartbeat timer runs (against a server that refuses connections, with the
// reply watch held as answered so that the network-lost panel never opens).
void BM_MainMenuFrameHoopConnected(benchmark::State& state) {
    engine::ManualClock clock;
    auto opt = options();
    opt.config.serverBaseProd = "http://127.0.0.1:9/";
    opt.config.serverBaseDev = "http://127.0.0.1:9/";
    HoopApp app(clock, opt);
    if (!app.start(nullptr)) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto step = [&] {
        clock.advance(1.0 / 30);
        app.frame();
    };
    for (int i = 0; i < 300 && app.core().pgSet_tex_BLE->text != "Connected"; ++i) step();
    if (app.core().pgSet_tex_BLE->text != "Connected") {
        state.SkipWithError("the hoop did not connect");
        return;
    }
    if (state.range(0)) app.core().g_str_GID = "12345";
    app.core().g_str_Menu_Cur = "3";
    for (int i = 0; i < 60; ++i) step();
    long before = bench_alloc::allocations();
    int64_t frames = 0, framesWithAllocation = 0;
    for (auto _ : state) {
        // As a heartbeat reply would: the server stays reachable.
        app.core().g_f_Time2ReceiveUpdate = 0;
        long a = bench_alloc::allocations();
        step();
        if (bench_alloc::allocations() != a) ++framesWithAllocation;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench_alloc::allocations() - before) / static_cast<double>(frames));
    state.counters["frames_allocating_pct"] =
        benchmark::Counter(100.0 * static_cast<double>(framesWithAllocation) / static_cast<double>(frames));
}
BENCHMARK(BM_MainMenuFrameHoopConnected)->Arg(1)->Arg(0);

void BM_StartToFirstBuiltScreen(benchmark::State& state) {
    auto opt = options();
    for (auto _ : state) {
        engine::ManualClock clock;
        HoopApp app(clock, opt);
        if (!app.start(nullptr)) {
            state.SkipWithError("start-up failed");
            return;
        }
        clock.advance(1.0 / 30);
        app.frame();
        benchmark::DoNotOptimize(app.core().g_str_Menu_Cur);
    }
}
BENCHMARK(BM_StartToFirstBuiltScreen)->Unit(benchmark::kMillisecond);

}  // namespace
