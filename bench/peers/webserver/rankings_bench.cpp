// The world ranking and a player's own rank among 100,000 players, over
// loopback HTTP to the stand-in server with a warm file database. The
// players are written straight into the database in one transaction (the
// registration script's PBKDF2 would take minutes); their bests spread over
// 0..4999 with many ties, and a tenth are in one country.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <httplib.h>
#include <memory>
#include <random>
#include <string>

#include "peers/webserver/database.h"
#include "peers/webserver/store.h"
#include "peers/webserver/web_server.h"
#include "platform/crypto/sha256.h"

namespace {

constexpr int kPlayers = 100000;
constexpr const char* kKey = "vN7hq2Ks9";

// Shared by the benchmarks that send requests. Construction fills the database first and starts
// the server last, so every request meets a complete table. someGid is the account made at i =
// 50000, gid 000000000000c351.
struct World {
    std::filesystem::path dir;
    std::unique_ptr<webserver::WebServer> server;
    std::string someGid;

    World() {
        dir = std::filesystem::temp_directory_path() / ("rank_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "web.db").string();
        std::string error;
        { auto store = webserver::Store::open(path, &error); } // the schema
        // Opened only once the Store above has gone out of scope, leaving its tables behind for
        // the plain INSERTs below.
        auto db = webserver::Database::open(path, &error);
        db->exec("BEGIN");
        // A fixed seed gives the same scores and times on every run, so two runs can be compared.
        std::mt19937 rng(7);
        for (int i = 0; i < kPlayers; ++i) {
            // Sixteen zero-padded hex digits and the terminating null. Counting from i + 1 makes
            // the first gid 0000000000000001.
            char gid[17];
            std::snprintf(gid, sizeof gid, "%016x", i + 1);
            auto acc = db->prepare("INSERT INTO accounts (gid, username, password_hash, region, created) "
                                   "VALUES (?1, ?2, 'x', ?3, 0)");
            acc.bind(1, std::string_view(gid)).bind(2, "player" + std::to_string(i));
            acc.bind(3, std::string_view(i % 10 == 0 ? "JP" : "FR"));
            acc.run();
            const std::int64_t id = db->lastInsertId();
            // Parameter ?2 fills both last and high, so one bind sets the two columns to the same
            // score.
            auto sc =
                db->prepare("INSERT INTO scores (account_id, kind, last, high, high_time) VALUES (?1, 'AC', "
                            "?2, ?2, ?3)");
            // 100,000 players over 5000 possible scores make about 20 players share each one.
            sc.bind(1, id)
                .bind(2, static_cast<std::int64_t>(rng() % 5000))
                .bind(3, static_cast<std::int64_t>(rng()));
            sc.run();
            if (i == kPlayers / 2) someGid = gid;
        }
        db->exec("COMMIT");
        // Closes this connection before the server opens the same file.
        db.reset();
        webserver::Options o;
        o.key = kKey;
        o.dbPath = path;
        server = std::make_unique<webserver::WebServer>(o);
        server->start(&error);
    }
    // The server goes first, so nothing is still using the database when its directory is deleted.
    // The error_code overload keeps a failed delete from throwing out of the destructor.
    ~World() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call and kept until exit. The library may call a benchmark function several
// times to settle its iteration count, and the static spares each call a new fill of the tables.
World& world() {
    static World w;
    return w;
}

std::string hashOf(const std::string& gid) { return platform::crypto::sha256Hex(gid + kKey); }

// The client lives outside the timed loop and keeps its connection alive, so an iteration measures
// a request and its reply on a reused connection. No delay on the socket keeps small packets from
// waiting to be merged.
void post(benchmark::State& state, const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", world().server->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto res = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
        // Status 200 alone is not enough: the body must also contain _OK, or the run ends as an
        // error instead of timing refusals.
        if (!res || res->status != 200 || res->body.find("_OK") == std::string::npos) {
            state.SkipWithError("request failed");
            break;
        }
    }
}

void BM_WorldRanking(benchmark::State& state) {
    const std::string& gid = world().someGid;
    post(state, "/app_db/vornet/getrank_T3.php",
         "GID=" + gid + "&Region=none&SelType=AC_High&SelTypeTime=AC_HighTime&ShowQty=20&hash=" +
             hashOf(gid) + "&SelWhat=none");
}

// The same request as the world ranking except for Region=JP. The asking player is in that country
// too, since 50000 is a multiple of ten.
void BM_CountryRanking(benchmark::State& state) {
    const std::string& gid = world().someGid;
    post(state, "/app_db/vornet/getrank_T3.php",
         "GID=" + gid + "&Region=JP&SelType=AC_High&SelTypeTime=AC_HighTime&ShowQty=20&hash=" + hashOf(gid) +
             "&SelWhat=none");
}

void BM_OwnWorldRank(benchmark::State& state) {
    const std::string& gid = world().someGid;
    post(state, "/app_db/vornet/get_player_rank_T2.php",
         "GID=" + gid + "&SelType=AC_High&TypeValue=0&SelTypeTime=AC_HighTime&hash=" + hashOf(gid));
}

// The worst case: a player with no best counts every player ahead.
void BM_OwnWorldRankLast(benchmark::State& state) {
    // The inserted gids end at 00000000000186a0 (100,000), so this one matches no account.
    const std::string gid = "ffffffffffffffff";
    post(state, "/app_db/vornet/get_player_rank_T2.php",
         "GID=" + gid + "&SelType=AC_High&TypeValue=0&SelTypeTime=AC_HighTime&hash=" + hashOf(gid));
}

// Real time is used because the server works on its own threads, which this thread's CPU time
// would not include.
BENCHMARK(BM_WorldRanking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CountryRanking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OwnWorldRank)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OwnWorldRankLast)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
