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

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("hoop-engine-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, std::string_view content) const {
        auto p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return p;
    }

private:
    std::filesystem::path path_;
};

} // namespace enginetest
