// What the desktop window adds to the main thread per frame (input
// delivery and drawing; the app's own frame is measured apart), and the
// window process's resident memory. Runs on SDL's offscreen video driver
// and dummy audio unless the environment names others.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "bench/frontend/window_app.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "frontend/desktop/desktop_window.h"
#include "frontend/desktop/synthetic_input.h"

namespace {

double residentMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Window work in a screen where nothing changes: events and the check
// that finds nothing to draw.
void BM_WindowWork_StillScreen(benchmark::State& state) {
    WindowApp w("3");
    for (auto _ : state) {
        w.win->pumpEvents();
        w.win->draw();
    }
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_WindowWork_StillScreen)->Unit(benchmark::kMicrosecond);

// A running screen: a clock text changes every frame and the pointer moves,
// so the whole phone frame is painted again and put on screen each time.
void BM_WindowWork_RunningClock(benchmark::State& state) {
    WindowApp w("3");
    auto* clock = w.app->engine().scene().findAs<engine::Text>("pltimer_tex_time");
    if (clock) clock->SetActive(true);
    if (auto* p = w.app->engine().scene().find("gobj_panel_panel_timer")) p->SetActive(true);
    int n = 0;
    for (auto _ : state) {
        if (clock) clock->text = "0:" + std::to_string(10 + (n++ % 50));
        desktop::synthetic::mouseMove(100 + n % 50, 600);
        w.win->pumpEvents();
        w.win->draw();
    }
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_WindowWork_RunningClock)->Unit(benchmark::kMicrosecond);

// An arcade game in play: the clock runs and a basket falls every second.
// Only the window's own work (events and drawing) is timed, per frame.
void BM_WindowWork_ArcadeGame(benchmark::State& state) {
    WindowApp w("3");
    auto* link = w.app->engine().component<vn_ble_core>();
    if (!w.startArcadeGame()) {
        state.SkipWithError("no arcade game in this build");
        return;
    }
    int n = 0;
    int repainted = 0;
    for (auto _ : state) {
        if (++n % 30 == 0 && link->hoopControl()) link->hoopControl()->act(ble::HoopAction::Shot2);
        w.clock.advance(1.0 / 30);
        w.app->frame();
        auto t0 = std::chrono::steady_clock::now();
        w.win->pumpEvents();
        w.win->draw();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        repainted += w.win->timing().repainted;
    }
    state.counters["repainted_share"] = static_cast<double>(repainted) / std::max(1, n);
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_WindowWork_ArcadeGame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(900);

// The whole frame with the window, for comparison with the window's share.
void BM_WholeFrame_WithWindow(benchmark::State& state) {
    WindowApp w("3");
    for (auto _ : state)
        w.frames(1);
    state.counters["rss_MB"] = residentMegabytes();
}
BENCHMARK(BM_WholeFrame_WithWindow)->Unit(benchmark::kMicrosecond);

} // namespace
