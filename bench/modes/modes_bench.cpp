// The play modes' cost: a whole app frame during play (step 99, the
// simulated hoop connected, the announcer and sound player serving) in
// arcade, single-ball and training games, and the heap allocations of such
// frames without a basket.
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

enum class Game { Arcade, SingleBall, Training };

// An app in play on the simulated hoop.
struct PlayApp {
    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    Game game;
    bool ok = false;

    explicit PlayApp(Game g) : game(g) {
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
        auto* sp = app->engine().component<vn_mode_singleplayer>();
        switch (game) {
        case Game::Arcade: sp->onClick_PlayArcade(); break;
        case Game::SingleBall: sp->onClick_PlaySingleBall(); break;
        case Game::Training:
            sp->onClick_Training();
            frame();
            sp->onClick_TrainSelLevel(1);
            break;
        }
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
        // the clock kept inside the game so play goes on: the arcade stage in
        // its first three quarters, the single-ball shot clock under its three
        // seconds, the training level short of its end.
        core.g_f_Time2ReceiveUpdate = 0;
        switch (game) {
        case Game::Arcade:
            if (core.g_f_Time > 40) core.g_f_Time = 5;
            break;
        case Game::SingleBall:
            if (core.g_f_Time > 2.5f) core.g_f_Time = 0.1f;
            break;
        case Game::Training:
            if (core.g_f_Time > 8) core.g_f_Time = 1;
            break;
        }
    }
};

void BM_PlayFrame(benchmark::State& state, Game game) {
    PlayApp a(game);
    if (!a.ok) {
        state.SkipWithError("play did not start");
        return;
    }
    for (auto _ : state)
        a.frame();
    state.SetItemsProcessed(state.iterations());
}

// The frame's own allocations, on this thread (the in-process servers' threads left out).
void BM_PlayFrameAllocations(benchmark::State& state, Game game) {
    PlayApp a(game);
    if (!a.ok) {
        state.SkipWithError("play did not start");
        return;
    }
    long before = bench_alloc::threadAllocations();
    int64_t frames = 0, framesWithAllocation = 0;
    for (auto _ : state) {
        long n = bench_alloc::threadAllocations();
        a.frame();
        if (bench_alloc::threadAllocations() != n) ++framesWithAllocation;
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench_alloc::threadAllocations() - before) / static_cast<double>(frames));
    state.counters["frames_allocating_pct"] =
        benchmark::Counter(100.0 * static_cast<double>(framesWithAllocation) / static_cast<double>(frames));
}

void BM_ArcadePlayFrame(benchmark::State& state) { BM_PlayFrame(state, Game::Arcade); }
void BM_ArcadePlayFrameAllocations(benchmark::State& state) { BM_PlayFrameAllocations(state, Game::Arcade); }
void BM_SingleBallPlayFrame(benchmark::State& state) { BM_PlayFrame(state, Game::SingleBall); }
void BM_SingleBallPlayFrameAllocations(benchmark::State& state) {
    BM_PlayFrameAllocations(state, Game::SingleBall);
}
void BM_TrainingPlayFrame(benchmark::State& state) { BM_PlayFrame(state, Game::Training); }
void BM_TrainingPlayFrameAllocations(benchmark::State& state) {
    BM_PlayFrameAllocations(state, Game::Training);
}
BENCHMARK(BM_ArcadePlayFrame);
BENCHMARK(BM_ArcadePlayFrameAllocations);
BENCHMARK(BM_SingleBallPlayFrame);
BENCHMARK(BM_SingleBallPlayFrameAllocations);
BENCHMARK(BM_TrainingPlayFrame);
BENCHMARK(BM_TrainingPlayFrameAllocations);

} // namespace
