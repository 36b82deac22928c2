// A list of 100 rows downloading their pictures from the in-process web
// server: the main thread's work in each frame (the app's whole frame: I/O
// hand-over, routines, the rows' fills) while the downloads run six at a
// time and the bodies decode on the picture decoder's thread. Reported as
// counters: the median and the largest frame, in milliseconds, of wall time
// and of the main thread's processor time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/image_picker_core.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "server/picture_transfers.h"
#include "server/server_client.h"

namespace {

// The main thread's own processor time, which a loaded machine's
// preemption does not inflate (the wall time is reported beside it).
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

platform::image::Texture photo() {
    platform::image::Texture t;
    t.width = t.height = 256;
    t.rgba.resize(256 * 256 * 4);
    for (std::size_t i = 0; i < t.rgba.size(); ++i)
        t.rgba[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    return t;
}

struct RowApp {
    engine::ManualClock clock;
    HoopApp app;
    std::string gid;

    static HoopAppOptions options() {
        HoopAppOptions opt;
        opt.config.dataDir =
            std::filesystem::temp_directory_path() / ("hoop-bench-rows-" + std::to_string(getpid()));
        std::filesystem::create_directories(opt.config.dataDir);
        opt.resourceDir = HOOP_RESOURCE_DIR;
        return opt;
    }
    RowApp() : app(clock, options()) {}
    void step() {
        clock.advance(1.0 / 30);
        app.frame();
    }
    bool pump(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            app.engine().waitForIo(0.01);
            step();
        }
        return done();
    }
    // A player with an uploaded picture.
    bool setUp() {
        if (!app.start(nullptr)) return false;
        auto& c = app.core();
        auto& picker = *app.engine().component<ImagePickerCore>();
        picker.OnImageLoad("photo.png", photo(), 0);
        c.g_n_ImagePicker_SelectDone = 1;
        c.g_str_Username = "rowbench";
        c.g_str_Password = "rowbench-pw";
        c.g_str_Email = "rowbench@example.com";
        c.g_str_Country = "Singapore";
        c.g_str_Gender = "Male";
        c.g_str_Birthday = "1-1-1990";
        const auto id = app.engine().StartCoroutine(c.server().Post_Register());
        if (!pump([&] { return !app.engine().routines().running(id); })) return false;
        gid = c.g_str_GID;
        std::string log;
        return pump([&] {
            for (auto& l : app.engine().log().takeNew())
                log += l + "\n";
            return log.find("uploadpic " + gid + "ss.png: stored") != std::string::npos;
        });
    }
};

void BM_HundredRowsDownloadTheirPictures(benchmark::State& state) {
    RowApp r;
    if (!r.setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    auto& c = r.app.core();
    std::vector<double> frameMs, frameCpuMs;
    for (auto _ : state) {
        c.g_lis_DatRank.assign(100, clsDat_Rank{});
        for (auto& row : c.g_lis_DatRank) {
            row.sID = r.gid;
            row.nImagePicked = 1;
        }
        const auto all = [&] {
            return std::all_of(c.g_lis_DatRank.begin(), c.g_lis_DatRank.end(),
                               [](const clsDat_Rank& row) { return row.nLoadImageStage == 1; });
        };
        auto t0 = std::chrono::steady_clock::now();
        double c0 = threadCpuMs();
        for (std::size_t i = 0; i < c.g_lis_DatRank.size(); ++i)
            c.pictures().ApplyRankingRowRule(c.g_lis_DatRank, i);
        r.step();
        frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        frameCpuMs.push_back(threadCpuMs() - c0);
        for (int i = 0; i < 2000 && !all(); ++i) {
            r.app.engine().waitForIo(0.002); // real time for the exchanges: not main-thread work
            t0 = std::chrono::steady_clock::now();
            c0 = threadCpuMs();
            r.step();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            frameCpuMs.push_back(threadCpuMs() - c0);
        }
        if (!all()) {
            state.SkipWithError("rows not loaded");
            return;
        }
    }
    std::sort(frameMs.begin(), frameMs.end());
    std::sort(frameCpuMs.begin(), frameCpuMs.end());
    state.counters["frames"] = static_cast<double>(frameMs.size());
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["max_frame_ms"] = frameMs.back();
    state.counters["median_frame_cpu_ms"] = frameCpuMs[frameCpuMs.size() / 2];
    state.counters["max_frame_cpu_ms"] = frameCpuMs.back();
}
BENCHMARK(BM_HundredRowsDownloadTheirPictures)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
