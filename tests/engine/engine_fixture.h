// Shared helpers for the engine tests: an engine on a manual clock, scenes
// from inline JSON, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "tests/support/temp_dir.h"

namespace enginetest {

constexpr double kFrame = 1.0 / 30;

// An engine on a manual clock that starts at a fixed date, so every run is the same.
struct TestEngine {
    engine::ManualClock clock{engine::DateTime{std::chrono::seconds(1'700'000'000)}};
    engine::Engine eng{clock};

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) {
            clock.advance(dt);
            eng.frame();
        }
    }
};

inline std::unique_ptr<engine::Scene> sceneOf(std::string_view json) {
    std::string error;
    auto scene = engine::Scene::loadText(json, &error);
    EXPECT_NE(scene, nullptr) << error;
    return scene;
}

// The smallest scene: one empty panel.
inline std::unique_ptr<engine::Scene> emptyScene() {
    return sceneOf(R"({"widgets": [{"type": "panel", "name": "Root"}]})");
}

using TempDir = hoop_test::TempDir;

} // namespace enginetest
