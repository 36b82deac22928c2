// The opponents list ("getplayerac_test.php") with 10,000 players in the
// database, each with a best arcade game and a heartbeat: the store's query
// (index accounts_heartbeat, most recently seen first) and the reply text.
#include <benchmark/benchmark.h>

#include <string>

#include "peers/webserver/reply.h"
#include "peers/webserver/store.h"

namespace {

std::unique_ptr<webserver::Store> filled(int players) {
    std::string error;
    auto store = webserver::Store::open(":memory:", &error);
    std::string record;
    for (int i = 0; i < 60; ++i)
        record += "1_" + std::to_string(i) + ".5_2@";
    for (int i = 0; i < players; ++i) {
        const std::string gid = "g" + std::to_string(i);
        webserver::Profile p;
        p.username = "player" + std::to_string(i);
        p.passwordHash = "x";
        store->createAccount(gid, p, 1000, "t" + std::to_string(i));
        store->postBestArcade(gid, record, 120, 1000, nullptr);
        store->recordHeartbeat(gid, {}, 1000 + (i * 7919) % 100000);
    }
    return store;
}

void BM_OpponentsOf10000Players(benchmark::State& state) {
    static auto store = filled(10000);
    for (auto _ : state) {
        auto rows = store->opponents("g5");
        webserver::Reply reply{"GETOTHER_OK", {}};
        for (const auto& o : *rows)
            reply.add(webserver::Record()
                          .text(o.gid)
                          .text("na")
                          .text("na")
                          .number(o.imagePicked)
                          .number(o.bestArcade)
                          .text(o.record)
                          .text(o.username)
                          .number(o.lastHeartbeat));
        benchmark::DoNotOptimize(webserver::renderReply(reply));
    }
}
BENCHMARK(BM_OpponentsOf10000Players)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
