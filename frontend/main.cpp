// hoop: the companion app of the home arcade hoop. Headless runs are driven
// by a script or the console on the manual clock; otherwise the app opens
// its desktop window and runs on the wall clock until it is closed (without
// a display it runs window-less).
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "frontend/command_line.h"
#include "frontend/headless/script_runner.h"
#ifdef HOOP_DESKTOP
#include "frontend/window_loader.h"
#endif

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{0};
void onSignal(int sig) {
    g_signal = sig;
    g_interrupted = true;
}

// SIGINT and SIGTERM end the run cleanly (the log written out, the hoop and
// the server told). Without SA_RESTART a console waiting for its next line
// is woken too: the read fails and the runner stops.
void stopOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void tellDataFolder(const HoopApp& app) {
    const auto& dir = app.options().config.dataDir;
    std::cout << "data folder: " << dir.string() << "\nlog: " << (dir / "hoop.log").string() << std::endl;
}

int runWindowless(HoopApp& app, const std::string& why) {
    std::cout << "hoop " << app.core().g_str_Ver << ": " << why
              << "; running window-less on the wall clock (Ctrl+C to stop)" << std::endl;
    auto& eng = app.engine();
    bool announced = false;
    auto next = std::chrono::steady_clock::now();
    while (!g_interrupted && !eng.services().quitRequested()) {
        app.frame();
        if (!announced) {
            std::cout << "screen " << app.core().g_str_Menu_Cur << " (home page) is up" << std::endl;
            announced = true;
        }
        int fps = std::max(1, eng.time().targetFrameRate);
        next += std::chrono::microseconds(1000000 / fps);
        std::this_thread::sleep_until(next);
        if (std::chrono::steady_clock::now() > next + std::chrono::seconds(1))
            next = std::chrono::steady_clock::now();
    }
    app.quit();
    std::cout << "hoop stopped" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!cl) {
        std::cerr << "hoop: " << error << "\n" << usageText();
        return 2;
    }
    if (cl->help) {
        std::cout << usageText();
        return 0;
    }

    HoopAppOptions opt;
    if (!cl->configFile.empty() && !loadAppConfig(cl->configFile, opt.config, &error)) {
        std::cerr << "hoop: " << error << "\n";
        return 2;
    }
    if (cl->hoop) opt.config.hoop = *cl->hoop;
    if (cl->deviceIp) opt.config.deviceIp = *cl->deviceIp;
    opt.config.picturesDir = cl->picturesDir;
    opt.config.dataDir = cl->dataDir.empty() ? defaultDataDir() : cl->dataDir;
    // The in-process web server keeps its accounts in the data folder, except
    // in headless runs, which start from an empty database unless told.
    if (cl->db)
        opt.config.embeddedDb = *cl->db;
    else if (opt.config.embeddedDb.empty() && !cl->headless)
        opt.config.embeddedDb = (opt.config.dataDir / "webserver.db").string();
    if (opt.config.demoPlayers < 0) opt.config.demoPlayers = cl->headless ? 0 : 12;
    opt.resourceDir = cl->resourceDir;
    opt.seed = cl->seedGiven ? cl->seed : std::random_device{}();
    opt.logToStderr = cl->logToStderr;

    engine::WallClock wall;
    engine::ManualClock manual;
    bool useManual = cl->headless && !cl->realtime;
    engine::Clock& clock = useManual ? static_cast<engine::Clock&>(manual) : wall;

    HoopApp app(clock, opt);
    std::vector<std::string> errors;
    if (!app.start(&errors)) {
        std::cerr << "hoop: start-up failed:\n";
        for (auto& e : errors)
            std::cerr << "  " << e << "\n";
        return 3;
    }
    stopOnSignals();
    if (!cl->headless) {
        tellDataFolder(app);
#ifdef HOOP_DESKTOP
        std::string why;
        if (const auto* window = loadWindowModule(&why)) {
            auto opened = [](HoopApp& a) {
                std::cout << "hoop " << a.core().g_str_Ver
                          << ": window open (space scores a basket, ` opens the console)" << std::endl;
            };
            if (window->run(app, &g_interrupted, opened, &why)) {
                app.quit();
                std::cout << "hoop stopped" << std::endl;
                return 0;
            }
        }
        return runWindowless(app, "no desktop window (" + why + ")");
#else
        return runWindowless(app, "no desktop window in this build");
#endif
    }
    if (cl->console) tellDataFolder(app);

    headless::RunnerOptions ro;
    ro.realtime = cl->realtime;
    ro.stopOnError = !cl->console;
    ro.stop = &g_interrupted;
    headless::ScriptRunner runner(app, useManual ? &manual : nullptr, std::cout, std::cerr, ro);
    headless::Status status;
    if (cl->console) {
        status = runner.run(std::cin, true);
    } else if (cl->script == "-") {
        status = runner.run(std::cin);
    } else {
        std::ifstream in(cl->script);
        if (!in) {
            std::cerr << "hoop: script " << cl->script << " cannot be read\n";
            return 2;
        }
        status = runner.run(in);
    }
    app.quit();
    // Stopped by a signal: the shell's usual status for it.
    if (g_interrupted) return 128 + g_signal;
    return static_cast<int>(status);
}
