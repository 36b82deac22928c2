// The debug log's cost per line on a real file, and its heap allocations
// once it has run for a while (the lines of a steady frame should need none).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench/alloc_counter.h"
#include "engine/log.h"

namespace {

struct LogFile {
    std::filesystem::path dir;
    engine::Log log;
    LogFile() {
        dir = std::filesystem::temp_directory_path() /
              ("hoop-log-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        log.openFile(dir / "hoop.log");
    }
    ~LogFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// A frame's worth of lines, as the heartbeat and the hoop link write them.
constexpr std::string_view kFrameLines[] = {
    "server heartbeat sent",
    "hoop: status 01 00 00 1e 00 00",
    "link: rssi -52, 3 packets in this frame",
    "home page: device image connected",
};

void BM_LogSteadyFrame(benchmark::State& state) {
    LogFile f;
    // Past the warm-up the buffer, the backlog and the file rotation have
    // all reached their working size.
    for (int i = 0; i < 20000; ++i) {
        for (auto l : kFrameLines)
            f.log.line(l);
    }
    long before = bench_alloc::allocations();
    long frames = 0;
    for (auto _ : state) {
        for (auto l : kFrameLines)
            f.log.line(l);
        ++frames;
    }
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(bench_alloc::allocations() - before) / static_cast<double>(frames));
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(frames * std::size(kFrameLines)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogSteadyFrame);

} // namespace
