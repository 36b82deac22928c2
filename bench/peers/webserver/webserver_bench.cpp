// Start and stop of the embedded server; heartbeat throughput and latency
// of the web server under 50 concurrent
// keep-alive connections on loopback, beside the same HTTP listener with a
// fixed reply and no script work, which is the ceiling of the HTTP layer.
// Each iteration sends 50 x 40 requests; the counters give requests per
// second and latency percentiles, and the last line the ratio of the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "peers/webserver/http_listener.h"
#include "peers/webserver/web_server.h"
#include "platform/crypto/sha256.h"

namespace {

constexpr int kConnections = 50;
constexpr int kRequestsPerConnection = 40;
constexpr const char* kKey = "vN7hq2Ks9";

// The result of one runLoad call: wall time from the common start to the last join, the latency of
// each request in ascending order, and how many requests failed.
struct Load {
    double seconds = 0;
    std::vector<double> latencyUs;
    int failures = 0;
};

// Every connection posts its own body `perConnection` times, all at once.
Load runLoad(int port, const std::string& path, const std::vector<std::string>& bodies) {
    Load load;
    // Each thread appends only to its own vector, so recording a latency needs no lock. The
    // vectors are merged after the joins.
    std::vector<std::vector<double>> lat(bodies.size());
    std::atomic<int> failures{0};
    // Threads report in through ready and then wait for go, which keeps the cost of creating them
    // out of the measured time. The client connects on its first request, so the first of a
    // thread's 40 latencies includes the connect.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < bodies.size(); ++c) {
        // c is captured by value because the loop changes it while threads already run. The rest
        // is captured by reference and stays alive until the joins below.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRequestsPerConnection; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                auto res = client.Post(path.c_str(), bodies[c], "application/x-www-form-urlencoded");
                const auto t1 = std::chrono::steady_clock::now();
                // A failed request is counted but its time is still recorded, so a run of 50
                // connections yields 2000 latencies either way.
                if (!res || res->status != 200) ++failures;
                lat[c].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        });
    }
    while (ready.load() < static_cast<int>(bodies.size()))
        std::this_thread::yield();
    // Taken just before the release, so no request can start ahead of the clock.
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (auto& t : threads)
        t.join();
    load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& l : lat)
        load.latencyUs.insert(load.latencyUs.end(), l.begin(), l.end());
    std::sort(load.latencyUs.begin(), load.latencyUs.end());
    load.failures = failures;
    return load;
}

// Needs ascending input and gives 0 when it is empty. The position is rounded down, with no
// interpolation: for 14,000 values p99 gives 0.99 x 13,999 = 13,859.01, so index 13,859.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[i];
}

// One rate per iteration, kept outside the benchmarks because main compares the two sets after all
// of them have run.
std::vector<double> g_heartbeatRates;
std::vector<double> g_fixedRates;

// Adds one rate per load to rates and pools the latencies of all loads for the percentiles. The
// median rate is reported, so one disturbed iteration does not move it much: with seven rates it
// is the fourth smallest.
void report(benchmark::State& state, const std::vector<Load>& loads, std::vector<double>& rates) {
    std::vector<double> all;
    int failures = 0;
    for (const auto& l : loads) {
        rates.push_back(static_cast<double>(l.latencyUs.size()) / l.seconds);
        all.insert(all.end(), l.latencyUs.begin(), l.latencyUs.end());
        failures += l.failures;
    }
    std::sort(all.begin(), all.end());
    std::vector<double> sortedRates = rates;
    std::sort(sortedRates.begin(), sortedRates.end());
    state.counters["req_per_s"] = sortedRates[sortedRates.size() / 2];
    state.counters["p50_us"] = percentile(all, 0.50);
    state.counters["p99_us"] = percentile(all, 0.99);
    state.counters["failures"] = failures;
}

std::string form(const std::string& gid, const std::string& session) {
    return "GID=" + gid +
           "&ACH_Data=1_3%402_0%406_7.5%40&nSpecType0=0&nSpecType1=&OL_Server=0&OL_RoomID=&OL_Status=" +
           "&hash=" + platform::crypto::sha256Hex(gid + kKey) + "&session=" + session;
}

void BM_Heartbeat(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hoop-webserver-bench";
    // The directory name is fixed, so files left by a run that ended early must go before the same
    // user names are registered again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    webserver::Options options;
    options.key = kKey;
    options.dbPath = (dir / "bench.db").string();
    webserver::Settings settings;
    // Fewer rounds keep the fifty registrations of the set-up short; they lie outside the timed
    // loop.
    settings.passwordIterations = 1000;
    // All clients share 127.0.0.1. The extra place leaves room for the set-up client beside the 50
    // load connections.
    settings.maxConnectionsPerAddress = kConnections + 1;
    webserver::WebServer server(options, settings);
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    // One registered player per connection.
    std::vector<std::string> bodies;
    httplib::Client setup("127.0.0.1", server.port());
    for (int i = 0; i < kConnections; ++i) {
        // The hash here is taken over the country and the key, so its literal Japan must stay
        // equal to the country field.
        const std::string body =
            "username=bench" + std::to_string(i) +
            "&password=secret1&email=b%40x.io&country=Japan&gender=F&birthday=01%2F01%2F90"
            "&imagepicked=0&hash=" +
            platform::crypto::sha256Hex(std::string("Japan") + kKey);
        auto res =
            setup.Post("/app_db/vornet/createrecord_T3.php", body, "application/x-www-form-urlencoded");
        const auto at = res ? res->body.find("<Pxy1>") : std::string::npos;
        const auto token = res ? res->body.find("<Pxy3>") : std::string::npos;
        if (at == std::string::npos || token == std::string::npos) {
            state.SkipWithError("registration failed");
            return;
        }
        // Both tags are 6 characters long, so + 6 lands on the value: a tag found at 100 has its
        // text from 106. The gid is read as 16 characters and the session as 32.
        bodies.push_back(form(res->body.substr(at + 6, 16), res->body.substr(token + 6, 32)));
    }
    std::vector<Load> loads;
    for (auto _ : state)
        loads.push_back(runLoad(server.port(), "/app_db/vornet/postupdatetime_T5.php", bodies));
    report(state, loads, g_heartbeatRates);
    // The server stops before the directory holding its database is removed.
    server.stop();
    std::filesystem::remove_all(dir);
}

void BM_FixedReply(benchmark::State& state) {
    const std::string reply =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VNResult><Marker>POSTUPDATETIME</Marker>"
        "<GResult><Pxy0>Done0</Pxy0><Pxy1>346422896</Pxy1><Pxy2>45296</Pxy2><Pxy3>4009</Pxy3>"
        "<Pxy4>4</Pxy4><Pxy5>20</Pxy5></GResult></VNResult>\n";
    // The handler refers to reply without copying it. reply is declared first and so outlives the
    // listener.
    webserver::HttpListener listener(
        [&](const webserver::HttpExchange&) {
            return webserver::HttpAnswer{200, reply, "text/xml; charset=utf-8"};
        },
        webserver::ListenerConfig{.maxPerAddress = kConnections + 1});
    std::string error;
    // Port 0 lets the system pick a free port, which listener.port() then gives to the load.
    if (!listener.start("127.0.0.1", 0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A 16-character gid and a 32-character session make these bodies as long as the heartbeat's,
    // so both benchmarks send the same amount of data to the same path.
    const std::vector<std::string> bodies(kConnections, form("0123456789abcdef", std::string(32, '0')));
    std::vector<Load> loads;
    for (auto _ : state)
        loads.push_back(runLoad(listener.port(), "/app_db/vornet/postupdatetime_T5.php", bodies));
    report(state, loads, g_fixedRates);
    listener.stop();
}

// Start and stop of an in-memory server, as the app's embedded one starts:
// database and schema, the listening socket, the event loop and workers.
void BM_StartStop(benchmark::State& state) {
    webserver::Options options;
    options.key = kKey;
    for (auto _ : state) {
        // Made anew in each iteration, so construction and destruction are timed along with start
        // and stop.
        webserver::WebServer server(options);
        if (!server.start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        server.stop();
    }
}

BENCHMARK(BM_StartStop)->Unit(benchmark::kMicrosecond);
// Seven fixed iterations of 2000 requests give 14,000 latencies and an odd number of rates, whose
// median is a measured value. Real time is needed as the requests run on other threads.
BENCHMARK(BM_Heartbeat)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedReply)->Iterations(7)->UseRealTime()->Unit(benchmark::kMillisecond);

// Takes a copy, so the caller's order is kept. An even count gives the upper of the two middle
// values: 3 for 1, 2, 3, 4. Empty input gives 0, which main takes as no result.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

// Written out in place of BENCHMARK_MAIN because the closing ratio needs the rates of both
// benchmarks, which exist only after the run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double heartbeat = median(g_heartbeatRates);
    const double fixed = median(g_fixedRates);
    // A benchmark that was filtered out or skipped leaves its rates empty and its median 0; the
    // line is then left out, which also avoids dividing by zero. Rates of 30,000 and 60,000 would
    // print 50.0%.
    if (heartbeat > 0 && fixed > 0)
        std::printf(
            "heartbeat %.0f req/s, fixed reply %.0f req/s: heartbeat reaches %.1f%% of the HTTP ceiling\n",
            heartbeat, fixed, 100.0 * heartbeat / fixed);
    return 0;
}
