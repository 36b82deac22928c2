// Costs of the hoop link against the in-process simulated hoop: one fixed
// step with a full queue, a notification's way to its shot flag, and heap
// allocations in a delivery pass once the pool is built.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "device/testing/link_app.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "platform/ble/sim_central.h"

#include "bench/alloc_counter.h"

namespace {

// The link connected to the simulated hoop, settled for a second.
struct Link : hoop::testing::LinkApp {
    bool connect() {
        if (!LinkApp::connect(150)) return false;
        for (int i = 0; i < 30; ++i)
            frame();
        return link->g_n_BluetoothConnect == 1;
    }
    // Fills every free slot; the texts fit a short string, so this allocates nothing.
    void fill() {
        while (link->Get_RemainCount() < 30)
            link->SBuff_Add("$SCO,2,27?");
    }
};

// One fixed step of the link with 30 texts waiting, then the central's
// delivery of what the step wrote. Arg 0: the hoop confirms (the pass ends at
// the first confirmed text); arg 1: the hoop is silent, every text is written.
void BM_FixedStepWith30TextsWaiting(benchmark::State& state) {
    Link app;
    if (!app.connect()) {
        state.SkipWithError("the hoop did not connect");
        return;
    }
    const bool silent = state.range(0) == 1;
    if (silent) app.sim->hoop().setPower(false);
    int64_t writes = 0;
    for (auto _ : state) {
        app.fill();
        app.link->g_nErrorCount = 0; // never frozen
        const int64_t before = app.sim->hoop().currentState().writes + app.link->g_nErrorCount;
        app.clock.advance(0.02);
        app.link->FixedUpdate();
        app.sim->poll();
        writes += silent ? app.link->g_nErrorCount : app.sim->hoop().currentState().writes - before;
    }
    state.counters["writes_per_step"] =
        benchmark::Counter(static_cast<double>(writes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FixedStepWith30TextsWaiting)->Arg(0)->Arg(1);

// From the hoop's notification to the raised shot flag, in whole frames of
// 1/30 s: the work per event, and the app time it takes.
void BM_NotificationToRaisedFlag(benchmark::State& state) {
    Link app;
    if (!app.connect()) {
        state.SkipWithError("the hoop did not connect");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        app.sim->hoop().shot(2);
        do {
            app.frame();
            ++frames;
        } while (!app.link->g_b_Shot2_Hit && frames < (int64_t{1} << 40));
        app.link->g_b_Shot2_Hit = false;
    }
    state.counters["app_ms_per_event"] = benchmark::Counter(1000.0 / 30.0 * static_cast<double>(frames) /
                                                            static_cast<double>(state.iterations()));
}
BENCHMARK(BM_NotificationToRaisedFlag);

// Heap allocations in one delivery pass and the delivery of its write
// confirmation, once the pool is built; the texts are put in before counting.
void BM_DeliveryPassAllocations(benchmark::State& state) {
    Link app;
    if (!app.connect()) {
        state.SkipWithError("the hoop did not connect");
        return;
    }
    for (int i = 0; i < 200; ++i) { // let the lists reach their working size
        app.fill();
        app.clock.advance(0.02);
        app.link->SBuff_Send_Normal();
        app.sim->poll();
    }
    long counted = 0;
    for (auto _ : state) {
        app.fill();
        app.link->g_nErrorCount = 0;
        app.clock.advance(0.02);
        const long before = bench_alloc::allocations();
        app.link->SBuff_Send_Normal();
        app.sim->poll();
        counted += bench_alloc::allocations() - before;
    }
    state.counters["allocs_per_pass"] =
        benchmark::Counter(static_cast<double>(counted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DeliveryPassAllocations);

} // namespace
