// A whole app in a hidden desktop window for the window benchmarks, on the
// manual clock and SDL's offscreen video driver and dummy audio unless the
// environment names others; its data folder is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/hoop_app.h"
#include "device/vn_ble_core.h"
#include "engine/engine.h"
#include "frontend/desktop/desktop_window.h"

struct WindowApp {
    std::filesystem::path dir;
    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    std::unique_ptr<desktop::DesktopWindow> win;

    // Opens the window; with a `screen` code, goes there and runs 30 frames.
    explicit WindowApp(const std::string& screen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = std::filesystem::temp_directory_path() /
              ("hoop-frontend-bench-" + std::to_string(std::random_device{}()));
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
        if (screen.empty()) return;
        app->engine().inspector().set("vn_core.g_str_Menu_Cur", screen);
        frames(30);
    }
    ~WindowApp() {
        win.reset();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    WindowApp(const WindowApp&) = delete;
    WindowApp& operator=(const WindowApp&) = delete;

    // Frames as the window's loop runs them.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            win->pumpEvents();
            clock.advance(1.0 / 30);
            app->frame();
            win->draw();
        }
    }
    // An arcade game started from the single-player menu once the hoop is
    // in reach, run past "READY" and the count-down; false when this build
    // has no arcade game.
    bool startArcadeGame() {
        auto& eng = app->engine();
        auto* link = eng.component<vn_ble_core>();
        for (int i = 0; i < 600 && link->g_n_BluetoothConnect < 1; ++i)
            frames(1);
        eng.inspector().set("vn_core.g_str_Menu_Cur", "3.0");
        frames(2);
        auto* arcade = eng.scene().findAs<engine::Button>("pgSingle_btn_Arcade");
        if (!arcade) return false;
        eng.fire(*arcade, {});
        engine::Widget* ready = eng.scene().find("gobj_panel_single_readysucess");
        for (int i = 0; i < 600 && ready && ready->shown(); ++i)
            frames(1);
        return true;
    }
};
