// The opponents list ("getplayerac_test.php") with 10,000 players in the
// database, each with a best arcade game, a heartbeat and a linked Twitter
// id: the store's query (index accounts_heartbeat, most recently seen first)
// and the reply text; and the friends lists of both kinds (opponents and the
// arcade ranking with the own rank) for friends filters of 500 and 8,000 ids
// read from their Base64, the ids bound as one JSON array.
#include <benchmark/benchmark.h>

#include <string>

#include "peers/webserver/friends_filter.h"
#include "peers/webserver/reply.h"
#include "peers/webserver/store.h"
#include "platform/crypto/base64.h"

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
        store->postScore(gid, webserver::kScoreArcade, i % 500, i % 500, 1000 + i);
        store->linkSocialId(gid, "TT", std::to_string(1000000 + i));
    }
    return store;
}

// `count` ids, every other one linked, as the app sends them.
std::string friendsFilterBase64(int count) {
    std::string ids;
    for (int i = 0; i < count; ++i)
        ids += (i ? "," : "") + std::to_string(1000000 + 2 * i - (i % 2) * 7000);
    return platform::crypto::base64Encode(ids);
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

void BM_FriendsOpponents(benchmark::State& state) {
    static auto store = filled(10000);
    const std::string filter = friendsFilterBase64(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto friends = webserver::readFriendsFilter("TT", filter);
        auto rows = store->opponents("g5", &*friends);
        benchmark::DoNotOptimize(rows->size());
    }
}
BENCHMARK(BM_FriendsOpponents)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_FriendsRankingAndOwnRank(benchmark::State& state) {
    static auto store = filled(10000);
    const std::string filter = friendsFilterBase64(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        webserver::RankScope scope;
        scope.kind = webserver::RankScope::Kind::Friends;
        scope.friends = *webserver::readFriendsFilter("TT", filter);
        auto rows = store->ranking(webserver::kScoreArcade, scope, 20);
        auto rank = store->rankInScope("g5", webserver::kScoreArcade, 0, scope);
        benchmark::DoNotOptimize(rows->size() + *rank);
    }
}
BENCHMARK(BM_FriendsRankingAndOwnRank)->Arg(500)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
