// Whole-app costs: frames on the home page (idle, and with the hoop
// connected) and on the main menu with the heap allocations they make, the
// two main-menu frames that send and read the five-second requests, and
// start-up from nothing to the first built screen.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "device/vn_ble_core.h"
#include "platform/http/http_client.h"
#include "server/server_client.h"

#include "bench/alloc_counter.h"
#include "platform/result.h"

namespace {

// A fresh data folder for each app, so that no run starts from another's save file.
std::filesystem::path benchDataDir() {
    static int made = 0;
    auto d = std::filesystem::temp_directory_path() / ("hoop-bench-" + std::to_string(getpid())) /
             std::to_string(made++);
    std::filesystem::create_directories(d);
    return d;
}

HoopAppOptions options() {
    HoopAppOptions opt;
    opt.config.dataDir = benchDataDir();
    opt.resourceDir = HOOP_RESOURCE_DIR;
    return opt;
}

// A started app on a manual clock: one step is one frame at 30 frames a
// second.
struct BenchApp {
    engine::ManualClock clock;
    HoopApp app;

    explicit BenchApp(HoopAppOptions opt) : app(clock, std::move(opt)) {}
    bool start() { return app.start(nullptr); }
    // Starts the app and runs frames until the simulated hoop is connected.
    platform::Result<void> startWithHoop() {
        if (!start()) return platform::Failure{"start-up failed"};
        if (!connectHoop()) return platform::Failure{"the hoop did not connect"};
        return {};
    }
    void step() {
        clock.advance(1.0 / 30);
        app.frame();
    }
    // Runs frames until the simulated hoop is connected (at most 10 s).
    bool connectHoop() {
        for (int i = 0; i < 300 && !hoopConnected(); ++i)
            step();
        return hoopConnected();
    }
    bool hoopConnected() { return app.core().pgSet_tex_BLE->text == "Connected"; }
};

// Waits (at most 10 s) until no request the app sent is under way.
void settle(HoopApp& app) {
    for (int i = 0; i < 200 && app.engine().ioInFlight(); ++i)
        app.engine().waitForIo(0.05);
}

// Steps frames in the benchmark loop and reports the heap allocations per
// frame and the share of frames that allocated at all (the frame's own, on
// this thread: the in-process servers' threads are left out).
// `beforeFrame` runs first in each step (untimed work pauses the timing).
void measureFrames(benchmark::State& state, BenchApp& b,
                   void (*beforeFrame)(benchmark::State&, BenchApp&) = nullptr) {
    long before = bench_alloc::threadAllocations();
    int64_t frames = 0, framesWithAllocation = 0;
    for (auto _ : state) {
        if (beforeFrame) beforeFrame(state, b);
        long a = bench_alloc::threadAllocations();
        b.step();
        if (bench_alloc::threadAllocations() != a) ++framesWithAllocation;
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench_alloc::threadAllocations() - before) / static_cast<double>(frames));
    state.counters["frames_allocating_pct"] =
        benchmark::Counter(100.0 * static_cast<double>(framesWithAllocation) / static_cast<double>(frames));
}

// The home page with nothing connected (Arg 0: the hoop switched off, so the
// link keeps scanning) and while the hoop connects (Arg 1: the first two
// seconds of the link, then its steady state).
void BM_IdleFrameHomePage(benchmark::State& state) {
    BenchApp b(options());
    if (!b.start()) {
        state.SkipWithError("start-up failed");
        return;
    }
    if (state.range(0) == 0) {
        auto* link = b.app.engine().component<vn_ble_core>();
        if (!link || !link->hoopControl() || !link->hoopControl()->act(ble::HoopAction::PowerOff)) {
            state.SkipWithError("the simulated hoop cannot be switched off");
            return;
        }
    }
    for (int i = 0; i < 60; ++i)
        b.step();
    measureFrames(state, b);
}
BENCHMARK(BM_IdleFrameHomePage)->Arg(0)->Arg(1);

// The home page once the hoop is connected and acknowledged: the page's
// address check runs every frame and the keep-alive goes out once a second.
void BM_HomePageFrameHoopConnected(benchmark::State& state) {
    BenchApp b(options());
    if (const auto started = b.startWithHoop(); !started) {
        state.SkipWithError(started.error().c_str());
        return;
    }
    for (int i = 0; i < 60; ++i)
        b.step();
    if (!b.app.core().gobj_panel_homepage->shown()) {
        state.SkipWithError("the home page is not shown");
        return;
    }
    measureFrames(state, b);
}
BENCHMARK(BM_HomePageFrameHoopConnected);

// A player on the main menu with the hoop connected (Arg 1: logged on, Arg
// 0: not): every component runs and the keep-alive goes to the hoop once a
// second. Logged on, the player registered with the web server the app runs
// in-process, which answers the heartbeat every five seconds and the
// offline-win fetch beside it. The frames run far faster than 30 a second,
// so after a frame that left a request under way the benchmark waits
// (untimed) for its reply, as the time to the next frame would.
// Starts the app with the hoop on the main menu, the player registered with
// the in-process web server when `loggedOn`, and runs it until it settles.
bool mainMenuWithHoop(benchmark::State& state, BenchApp& b, bool loggedOn) {
    if (const auto started = b.startWithHoop(); !started) {
        state.SkipWithError(started.error().c_str());
        return false;
    }
    auto& core = b.app.core();
    auto& eng = b.app.engine();
    if (loggedOn) {
        core.g_str_Username = "bench_player";
        core.g_str_Password = "secret1";
        core.g_str_Email = "bench@example.com";
        core.g_str_Country = "Japan";
        core.g_str_Gender = "Female";
        core.g_str_Birthday = "01/01/90";
        auto id = eng.StartCoroutine(core.server().Post_Register());
        for (int i = 0; i < 2000 && eng.routines().running(id); ++i) {
            eng.waitForIo(0.05);
            b.step();
        }
        if (core.g_str_GID.empty()) {
            state.SkipWithError("the in-process web server did not register the player");
            return false;
        }
    }
    core.g_str_Menu_Cur = "3";
    for (int i = 0; i < 300; ++i) {
        settle(b.app);
        b.step();
    }
    if (!core.gobj_panel_main->shown() || core.gobj_panel_network_broken->shown()) {
        state.SkipWithError("not on the main menu with the server reached");
        return false;
    }
    return true;
}

void BM_MainMenuFrameHoopConnected(benchmark::State& state) {
    BenchApp b(options());
    if (!mainMenuWithHoop(state, b, state.range(0) != 0)) return;
    auto& core = b.app.core();
    measureFrames(state, b, [](benchmark::State& st, BenchApp& a) {
        // Not logged on, nothing answers the reply watch: held as answered,
        // so that the network-lost panel never opens.
        if (a.app.core().g_str_GID.empty()) a.app.core().g_f_Time2ReceiveUpdate = 0;
        if (!a.app.engine().ioInFlight()) return;
        st.PauseTiming();
        settle(a.app);
        st.ResumeTiming();
    });
    // Unanswered heartbeats would have opened the network-lost panel.
    if (core.gobj_panel_network_broken->shown()) state.SkipWithError("the heartbeat was not answered");
}
BENCHMARK(BM_MainMenuFrameHoopConnected)->Arg(1)->Arg(0);

// The two frames of a logged-on main menu that carry the five-second
// requests (the heartbeat and the offline-win fetch): the frame that starts
// them and, after an untimed wait for the replies, the frame that reads
// them. One iteration times both frames.
void BM_MainMenuRequestFrames(benchmark::State& state) {
    BenchApp b(options());
    if (!mainMenuWithHoop(state, b, true)) return;
    auto& core = b.app.core();
    auto timed = [&] {
        auto t0 = std::chrono::steady_clock::now();
        b.step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    long allocations = 0;
    double sending = 0, reading = 0;
    for (auto _ : state) {
        settle(b.app);
        core.g_f_Time2PeriodUpdate = 5.5f; // this frame sends both
        const long before = bench_alloc::threadAllocations();
        const double send = timed();
        if (core.server().Http().pending() == 0) {
            state.SkipWithError("the frame sent no request");
            return;
        }
        settle(b.app);
        const double read = timed();
        allocations += bench_alloc::threadAllocations() - before;
        sending += send;
        reading += read;
        state.SetIterationTime(send + read);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_pair"] = static_cast<double>(allocations) / n;
    state.counters["sending_frame_us"] = 1e6 * sending / n;
    state.counters["reading_frame_us"] = 1e6 * reading / n;
    if (core.gobj_panel_network_broken->shown()) state.SkipWithError("the heartbeat was not answered");
}
BENCHMARK(BM_MainMenuRequestFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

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

} // namespace
