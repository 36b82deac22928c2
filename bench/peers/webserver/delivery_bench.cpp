// Player messages through the web server's push delivery on loopback: 100
// messages posted one after another ("pushmsg2other_T3.php", one keep-alive
// connection), the time from the first post to the receiver's device holding
// all 100 (a long poll on the push stand-in). The database is a file in WAL
// mode, as a kept server's is. Manual time: the iteration's seconds; the
// counter gives messages per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

#include "peers/push/push_server.h"
#include "peers/webserver/web_server.h"
#include "platform/crypto/sha256.h"

namespace {

// Starts a push server and a web server in the process, registers the players ann and ben, and
// ties a device registered at the push server to ann's account. Each iteration posts 100 messages
// from ben to ann, then polls as the device until the cursor has moved on by 100, so messages are
// counted by cursor distance and not by their text. The push server has to start first, because
// the web server is given its base address. The cursor lives across iterations, which keeps each
// one from counting earlier messages.
constexpr int kMessages = 100;
constexpr const char* kKey = "vN7hq2Ks9";
constexpr const char* kRestKey = "bench-rest-key";

// The key follows the values, and wo.key gives the server the same one. Registration hashes the
// country, the other requests ann's id.
std::string hashOf(const std::string& values) { return platform::crypto::sha256Hex(values + kKey); }

// Registers `name`; its id and session token, or empty.
std::pair<std::string, std::string> registerPlayer(httplib::Client& web, const std::string& name) {
    const std::string body = "username=" + name +
                             "&password=secret1&email=b%40x.io&country=Japan&gender=F&birthday=01%2F01%2F90"
                             "&imagepicked=0&hash=" +
                             hashOf("Japan");
    auto res = web.Post("/app_db/vornet/createrecord_T3.php", body, "application/x-www-form-urlencoded");
    const auto at = res ? res->body.find("<Pxy1>") : std::string::npos;
    const auto token = res ? res->body.find("<Pxy3>") : std::string::npos;
    if (at == std::string::npos || token == std::string::npos) return {};
    // Both tags are six characters long; the id is the 16 characters after its tag, the token the
    // 32 after its own.
    return {res->body.substr(at + 6, 16), res->body.substr(token + 6, 32)};
}

void BM_DeliverMessages(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hoop-delivery-bench";
    // Clears what an earlier run or repetition left, so the database starts empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    push::Options po;
    po.restKey = kRestKey;
    // An iteration's 100 messages are all posted before the device polls, so the limit must leave
    // room for them to wait together; ten iterations send 1,000.
    po.book.maxPendingPerDevice = 1'000'000;
    push::PushServer pushService(po);
    webserver::Options wo;
    wo.key = kKey;
    wo.dbPath = (dir / "bench.db").string();
    webserver::Settings ws;
    ws.passwordIterations = 1000;
    if (!pushService.start()) return state.SkipWithError("the push service did not start");
    wo.pushBase = pushService.base();
    wo.pushRestKey = kRestKey;
    // Declared after pushService, so it is destroyed first and the push server outlives it on
    // every return path.
    webserver::WebServer server(wo, ws);
    if (!server.start()) return state.SkipWithError("the web server did not start");

    httplib::Client web("127.0.0.1", server.port());
    web.set_keep_alive(true);
    web.set_tcp_nodelay(true);
    const auto [ann, annSession] = registerPlayer(web, "ann");
    const auto [ben, benSession] = registerPlayer(web, "ben"); // no push id: his copies wait
    httplib::Client device("127.0.0.1", pushService.port());
    device.set_keep_alive(true);
    device.set_tcp_nodelay(true);
    // Has to outlast the long poll below, or the client would give up while the server still holds
    // the request.
    device.set_read_timeout(std::chrono::seconds(30));
    auto reg =
        device.Post("/api/v1/players", nlohmann::json{{"app_id", po.appId}}.dump(), "application/json");
    if (ann.empty() || ben.empty() || !reg || reg->status != 200)
        return state.SkipWithError("the setup failed");
    const auto j = nlohmann::json::parse(reg->body);
    const std::string phone = j["id"], token = j["push_token"];
    web.Post("/app_db/vornet/postospid_T2.php",
             "username=ann&GID=" + ann + "&OSPID=" + phone + "&hash=" + hashOf(ann) +
                 "&session=" + annSession,
             "application/x-www-form-urlencoded");
    const std::string message =
        "msg=ben+is+challenging+you+%28ann%29.&TargetGID=" + ann + "&GIDSender=" + ben +
        "&ForSenderMsg=You+are+challenging+%28ann%29.&hash=" + hashOf(ann) + "&session=" + benSession;

    std::uint64_t cursor = 0;
    double postSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i) {
            auto res =
                web.Post("/app_db/vornet/pushmsg2other_T3.php", message, "application/x-www-form-urlencoded");
            if (!res || res->status != 200) return state.SkipWithError("a message was refused");
        }
        const auto posted = std::chrono::steady_clock::now();
        std::uint64_t received = 0;
        while (received < kMessages) {
            auto res = device.Get("/api/v1/players/" + phone +
                                      "/notifications?wait=10&after=" + std::to_string(cursor),
                                  {{"Authorization", "Bearer " + token}});
            if (!res || res->status != 200) return state.SkipWithError("the device's poll failed");
            const auto reply = nlohmann::json::parse(res->body);
            const std::uint64_t next = reply["cursor"];
            // An unmoved cursor means the poll brought nothing new; without this return the loop
            // could go on polling forever.
            if (next == cursor) return state.SkipWithError("the messages did not arrive");
            // The cursor is taken to rise by one per message: from 0, a reply with 60 adds 60, and
            // a next one with 100 adds the other 40.
            received += next - cursor;
            cursor = next;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        postSeconds += std::chrono::duration<double>(posted - t0).count();
    }
    // The rate divides by the manual time: 1,000 messages in ten iterations of 0.05 seconds each
    // give 2,000 per second.
    state.counters["messages_per_s"] =
        benchmark::Counter(static_cast<double>(kMessages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["posting_ms"] = 1000 * postSeconds / static_cast<double>(state.iterations());
    // The server is stopped before the folder goes, since its database file lies in there.
    server.stop();
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_DeliverMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

BENCHMARK_MAIN();
