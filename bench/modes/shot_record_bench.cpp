// Shot records: parsing a 300-entry record, one replay frame over it, and the
// heap allocations of replay frames in which no entry falls due.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "modes/shot_record.h"

namespace {

std::string record300() {
    std::string r;
    for (int i = 0; i < 300; ++i)
        modes::AppendShotEntry(r, 1 + i / 75, 0.79f * static_cast<float>(i % 75), 2 + i % 2);
    return r;
}

void BM_ParseShotRecord300(benchmark::State& state) {
    const std::string r = record300();
    std::vector<cls_BestACProcess> list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modes::ParseShotRecord(r, list));
    }
}
BENCHMARK(BM_ParseShotRecord300);

// A frame of stage 2 with nothing due: every entry is tested, none added.
void BM_ReplayFrame300(benchmark::State& state) {
    std::vector<cls_BestACProcess> list;
    modes::ParseShotRecord(record300(), list);
    modes::ReplayArcade(list, 2, 30.0f);
    long before = bench_alloc::allocations();
    for (auto _ : state) {
        auto r = modes::ReplayArcade(list, 2, 30.0f);
        benchmark::DoNotOptimize(r);
    }
    state.counters["allocs"] = static_cast<double>(bench_alloc::allocations() - before);
}
BENCHMARK(BM_ReplayFrame300);

void BM_ReplaySingleBallFrame300(benchmark::State& state) {
    std::vector<cls_BestACProcess> list;
    modes::ParseShotRecord(record300(), list);
    modes::ReplaySingleBall(list, 30.0f);
    for (auto _ : state) {
        auto r = modes::ReplaySingleBall(list, 30.0f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReplaySingleBallFrame300);

} // namespace
