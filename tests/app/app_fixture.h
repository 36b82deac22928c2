// A whole app on the manual clock with the real scene and resources and a
// fresh data folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "tests/support/temp_dir.h"

using TempDir = hoop_test::TempDir;

struct TestApp {
    explicit TestApp(const std::filesystem::path& dataDir, uint64_t seed = 7,
                     const std::function<void(HoopAppOptions&)>& adjust = {}) {
        HoopAppOptions opt;
        opt.config.dataDir = dataDir;
        opt.resourceDir = HOOP_RESOURCE_DIR;
        opt.seed = seed;
        if (adjust) adjust(opt);
        app = std::make_unique<HoopApp>(clock, opt);
    }
    bool start() {
        errors.clear();
        return app->start(&errors);
    }
    vn_core& core() { return app->core(); }
    engine::Engine& eng() { return app->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(1.0 / 30);
            app->frame();
        }
    }
    // Writes a screen code and runs the frame that builds it.
    void go(const std::string& code) {
        core().g_str_Menu_Cur = code;
        frames(1);
    }
    // Every log line written so far, joined.
    std::string logText() {
        for (auto& l : eng().log().takeNew())
            logSoFar += l + "\n";
        return logSoFar;
    }

    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    std::vector<std::string> errors;
    std::string logSoFar;
};
