// The window's work for a frame in which only the game clock's text
// changes (the common frame in play: the hundredths change every frame),
// in an arcade game, against a frame that paints the whole phone frame afresh. Runs on SDL's
// offscreen video driver unless the environment names another.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/hoop_app.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "frontend/desktop/desktop_window.h"

namespace {

struct ClockScreen {
    std::filesystem::path dir;
    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    std::unique_ptr<desktop::DesktopWindow> win;
    engine::Text* time = nullptr;

    ClockScreen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() /
              ("hoop-repaint-bench-" + std::to_string(std::random_device{}()));
        HoopAppOptions opt;
        opt.config.dataDir = dir;
        opt.resourceDir = HOOP_RESOURCE_DIR;
        app = std::make_unique<HoopApp>(clock, opt);
        std::vector<std::string> errors;
        if (!app->start(&errors)) std::abort();
        desktop::DesktopOptions wo;
        wo.hidden = true;
        win = std::make_unique<desktop::DesktopWindow>(*app, wo);
        std::string why;
        if (!win->open(&why)) std::abort();
        // An arcade game in play, past its count-down.
        auto& eng = app->engine();
        auto* link = eng.component<vn_ble_core>();
        for (int i = 0; i < 600 && link->g_n_BluetoothConnect < 1; ++i)
            frames(1);
        eng.inspector().set("vn_core.g_str_Menu_Cur", "3.0");
        frames(2);
        auto* arcade = eng.scene().findAs<engine::Button>("pgSingle_btn_Arcade");
        if (!arcade) return;
        eng.fire(*arcade, {});
        engine::Widget* ready = eng.scene().find("gobj_panel_single_readysucess");
        for (int i = 0; i < 600 && ready && ready->shown(); ++i)
            frames(1);
        frames(5);
        time = eng.scene().findAs<engine::Text>("pltimer_tex_time");
        if (time && !time->shown()) time = nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            win->pumpEvents();
            clock.advance(1.0 / 30);
            app->frame();
            win->draw();
        }
    }
    ~ClockScreen() {
        win.reset();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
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
        s.win->pumpEvents();
        s.win->draw();
        repainted += s.win->timing().repainted;
    }
    state.counters["repainted_share"] = static_cast<double>(repainted) / std::max(1, n);
}
BENCHMARK(BM_WindowWork_OnlyTheClockChanges)->Unit(benchmark::kMicrosecond);

// For scale: the same screen painted and shown whole every frame.
void BM_WindowWork_WholeFrameRepaint(benchmark::State& state) {
    ClockScreen s;
    for (auto _ : state) {
        s.win->repaintAll();
        s.win->pumpEvents();
        s.win->draw();
    }
}
BENCHMARK(BM_WindowWork_WholeFrameRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
