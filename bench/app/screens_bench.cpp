// Costs of the account and achievement screens: the heartbeat's achievement
// value string both ways, the e-mail check, and a rebuild of the achievement
// list with its rows bound, in a whole app on the achievements screen.
#include <benchmark/benchmark.h>

#include "app/account/account_rules.h"
#include "app/achievements/ach_rules.h"
#include "app/achievements/achievement_screens.h"
#include "app/hoop_app.h"
#include "app/lists/ach_list_adapter.h"
#include "app/vn_core.h"
#include "bench/app/screen_app.h"
#include "engine/widgets.h"

namespace {

// Fixed non-zero counters shared by the write and read benchmarks, so the text that one parses is
// the same text the other formats.
achievements::Counters busyCounters() {
    achievements::Counters c;
    c.arcadePlayCount = 1234;
    c.singleBallPlayCount = 567;
    c.multiWinCount = 89;
    c.onlineTimeSec = 123456.789f;
    c.onlineTimeHour = 34.29355f;
    c.totalScore = 987654;
    c.lastOnlineDate = 3650;
    return c;
}

void BM_AchValueWrite(benchmark::State& state) {
    auto c = busyCounters();
    for (auto _ : state)
        benchmark::DoNotOptimize(achievements::formatValues(c));
}
BENCHMARK(BM_AchValueWrite);

void BM_AchValueRead(benchmark::State& state) {
    // Formatted once before the loop, which leaves only the parsing side in the timing.
    const std::string text = achievements::formatValues(busyCounters());
    for (auto _ : state) {
        // Fresh counters each time, so no pass starts from values that an earlier one applied;
        // building them is part of the measured time.
        achievements::Counters c;
        benchmark::DoNotOptimize(achievements::applyValues(text, c));
    }
}
BENCHMARK(BM_AchValueRead);

void BM_EmailCheck(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(account::validEmail("patricia.doe-smith@mail.example.co.uk"));
}
BENCHMARK(BM_EmailCheck);

// Times the adapter's rebuild alone: start-up, the switch to the achievements screen and the
// filling of the done list all come before the loop.
void BM_AchListRebuild(benchmark::State& state) {
    ScreenApp s("screens");
    if (!s.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto& c = s.app.core();
    // Must be set before the frame below, which runs the app once with this menu value before the
    // lists are used.
    c.g_str_Menu_Cur = "3.4";
    s.frame();
    // Enters every second achievement in the player's done list, so the rebuild meets both done
    // and open ones: with five sources, indexes 0, 2 and 4 are added.
    for (size_t i = 0; i < c.g_lis_AchieveSource.size(); i += 2)
        c.g_lis_AchieveDoneUser.push_back(
            {c.g_lis_AchieveSource[i].nType0, c.g_lis_AchieveSource[i].nType1, 1});
    auto* adapter = s.app.engine().component<achlistadapter>();
    for (auto _ : state)
        adapter->Rebuild();
    // Read from the list after the last rebuild, so the reported time can be weighed against the
    // number of rows.
    state.counters["rows"] = static_cast<double>(c.achievements().pgAch_list->count());
}
BENCHMARK(BM_AchListRebuild);

} // namespace
