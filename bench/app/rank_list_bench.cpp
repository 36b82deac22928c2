// The ranking list's upkeep in a whole app on the ranking screen with 100
// rows: a rebuild (the row count changes) with the binding of the rows in
// view, and the fixed step of an unchanged list (re-binding every 90 steps)
// with the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/lists/rank_list_adapter.h"
#include "app/vn_core.h"
#include "bench/alloc_counter.h"
#include "engine/engine.h"
#include "engine/widgets.h"

namespace {

struct RankingScreenApp {
    engine::ManualClock clock;
    std::unique_ptr<HoopApp> app;
    RankListAdapter* adapter = nullptr;

    RankingScreenApp() {
        HoopAppOptions opt;
        opt.config.dataDir =
            std::filesystem::temp_directory_path() / ("hoop-rank-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(opt.config.dataDir);
        opt.resourceDir = HOOP_RESOURCE_DIR;
        app = std::make_unique<HoopApp>(clock, opt);
        app->start(nullptr);
        auto& c = app->core();
        c.g_str_Menu_Cur = "3.3";
        step();
        for (int i = 0; i < 100; ++i) {
            clsDat_Rank r;
            r.sName = "player_number_" + std::to_string(i);
            r.sScore = std::to_string(1000 - i);
            r.sScoreTime = "23 Dec 2026";
            r.nLastOnlineTime = 400000000 - i * 5000;
            c.g_lis_DatRank.push_back(std::move(r));
        }
        adapter = app->engine().component<RankListAdapter>();
        adapter->FixedUpdate();
    }
    void step() {
        clock.advance(1.0 / 30);
        app->frame();
    }
};

RankingScreenApp& screen() {
    static RankingScreenApp s;
    return s;
}

// Each iteration changes the row count (100 and 99 in turn), so the step
// rebuilds the list and binds the rows in view.
void BM_RebuildHundredRows(benchmark::State& state) {
    auto& s = screen();
    auto& rows = s.app->core().g_lis_DatRank;
    clsDat_Rank spare = rows.back();
    for (auto _ : state) {
        if (rows.size() == 100) {
            rows.pop_back();
        } else {
            rows.push_back(spare);
        }
        s.adapter->FixedUpdate();
    }
    if (s.adapter->list()->count() != static_cast<int>(rows.size())) state.SkipWithError("no rebuild");
}

void BM_FixedStepUnchangedList(benchmark::State& state) {
    auto& s = screen();
    s.adapter->FixedUpdate();
    const long before = bench_alloc::allocations();
    long steps = 0;
    for (auto _ : state) {
        s.adapter->FixedUpdate();
        ++steps;
    }
    state.counters["allocs_per_step"] = benchmark::Counter(
        static_cast<double>(bench_alloc::allocations() - before) / static_cast<double>(steps));
}

BENCHMARK(BM_RebuildHundredRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedStepUnchangedList)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
