// One whole app: the engine with every component of the scene in frame
// order, wired to its configuration and data folder. The desktop and
// headless frontends, the tests and the benchmarks all build the app here.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "engine/engine.h"

class vn_core;
class EmbeddedPeers;

struct HoopAppOptions {
    AppConfig config;
    uint64_t seed = 1;
    std::filesystem::path resourceDir; // empty: the resources that come with the build
    std::filesystem::path sceneFile;   // empty: <resources>/scene/main.json
    bool logToStderr = false;
};

class HoopApp {
public:
    HoopApp(engine::Clock& clock, HoopAppOptions options);
    ~HoopApp();
    HoopApp(const HoopApp&) = delete;
    HoopApp& operator=(const HoopApp&) = delete;

    // Loads the scene, binds every component and runs start-up. False with
    // every problem in `errors` when the scene and the code do not match.
    bool start(std::vector<std::string>* errors);
    void frame() { engine_.frame(); }
    // The app is closing: quit work once (the logout post starts, nothing waits).
    void quit() { engine_.quit(); }

    engine::Engine& engine() { return engine_; }
    vn_core& core() { return *core_; }
    const HoopAppOptions& options() const { return options_; }

    static std::filesystem::path defaultResourceDir();

private:
    HoopAppOptions options_;
    // The stand-in web server when no server bases are configured. Declared
    // before the engine so that it stops after the app's connections to it
    // are closed.
    std::unique_ptr<EmbeddedPeers> peers_;
    engine::Engine engine_;
    vn_core* core_ = nullptr;
};
