// The window's work for a frame in which only the game clock's text
// changes (the common frame in play: the hundredths change every frame),
// in an arcade game, against a frame that paints the whole phone frame afresh. Runs on SDL's
// offscreen video driver unless the environment names another.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/frontend/window_app.h"

namespace {

// An arcade game in play, past its count-down, with its clock shown.
struct ClockScreen {
    WindowApp w{""};
    engine::Text* time = nullptr;

    ClockScreen() {
        if (!w.startArcadeGame()) return;
        w.frames(5);
        time = w.app->engine().scene().findAs<engine::Text>("pltimer_tex_time");
        if (time && !time->shown()) time = nullptr;
    }
};

// Only the clock's text changes (the app's frame is not run, so nothing
// else does): its glyphs' area is painted and shown. Every frame shows a
// text not shown before, as the hundredths do.
void BM_WindowWork_OnlyTheClockChanges(benchmark::State& state) {
    ClockScreen s;
    if (!s.time) {
        state.SkipWithError("no arcade game with a clock in this build");
        return;
    }
    int n = 0;
    std::string text;
    int repainted = 0;
    for (auto _ : state) {
        const int hundredths = 6000 - n++ % 6000;
        text = std::to_string(hundredths / 100) + "." + std::to_string(hundredths % 100 / 10) +
               std::to_string(hundredths % 10);
        s.time->text = text;
        s.w.win->pumpEvents();
        s.w.win->draw();
        repainted += s.w.win->timing().repainted;
    }
    state.counters["repainted_share"] = static_cast<double>(repainted) / std::max(1, n);
}
BENCHMARK(BM_WindowWork_OnlyTheClockChanges)->Unit(benchmark::kMicrosecond);

// For scale: the same screen painted and shown whole every frame.
void BM_WindowWork_WholeFrameRepaint(benchmark::State& state) {
    ClockScreen s;
    for (auto _ : state) {
        s.w.win->repaintAll();
        s.w.win->pumpEvents();
        s.w.win->draw();
    }
}
BENCHMARK(BM_WindowWork_WholeFrameRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
