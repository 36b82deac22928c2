// A whole app for the screen benchmarks: on the manual clock, with a data
// folder of its own (removed afterwards) and a server base nobody answers
// on, so no peer is needed.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/hoop_app.h"

struct ScreenApp {
    std::filesystem::path dir;
    engine::ManualClock clock;
    HoopApp app;
    bool started;

    explicit ScreenApp(const std::string& name) : dir(folder(name)), app(clock, options(dir)) {
        started = app.start(nullptr);
    }
    ~ScreenApp() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScreenApp(const ScreenApp&) = delete;
    ScreenApp& operator=(const ScreenApp&) = delete;

    void frame() {
        clock.advance(1.0 / 30);
        app.frame();
    }

private:
    static std::filesystem::path folder(const std::string& name) {
        auto d =
            std::filesystem::temp_directory_path() / ("hoop-bench-" + name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }
    static HoopAppOptions options(const std::filesystem::path& dir) {
        HoopAppOptions opt;
        opt.config.dataDir = dir;
        opt.config.serverBaseProd = opt.config.serverBaseDev = "http://127.0.0.1:9/";
        return opt;
    }
};
