// The app-side cost of one heartbeat: building and encoding its form with
// the request hash, then recognising and reading a typical reply.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/http/http_client.h"
#include "server/reply_reader.h"
#include "server/request_hash.h"

namespace {

const std::string kKey = "vN7hq2Ks9";
const std::string kGid = "100042";
// About the size of a real achievement value text.
const std::string kAchData = [] {
    std::string s;
    for (int i = 0; i < 12; ++i)
        s += std::to_string(i * 37) + "_";
    return s + "123.5_7.25";
}();
const std::string kReply =
    "<?xml version=\"1.0\" "
    "encoding=\"UTF-8\"?><Reply><Status>POSTUPDATETIME</Status><GResult><Pxy0>Done0</Pxy0>"
    "<Pxy1>345678901</Pxy1><Pxy2>45296</Pxy2><Pxy3>4000</Pxy3><Pxy4>4</Pxy4><Pxy5>20</Pxy5></GResult></"
    "Reply>";

// The heartbeat's form with its hash, encoded as it is sent.
std::string heartbeatBody() {
    platform::http::Form form{{"GID", kGid},       {"ACH_Data", kAchData},
                              {"nSpecType0", "0"}, {"nSpecType1", ""},
                              {"OL_Server", "0"},  {"OL_RoomID", ""},
                              {"OL_Status", ""},   {"hash", server::requestHash(kGid + kKey)}};
    return platform::http::encodeForm(form);
}

void BM_HeartbeatForm(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(heartbeatBody());
    }
}
BENCHMARK(BM_HeartbeatForm);

void BM_HeartbeatReply(benchmark::State& state) {
    for (auto _ : state) {
        bool ok = server::hasMarker(kReply, "POSTUPDATETIME");
        auto rr = server::readRecords(kReply, {1, 2, 3, 4, 5});
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(rr.records.front().integer64(1));
    }
}
BENCHMARK(BM_HeartbeatReply);

void BM_HeartbeatWhole(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(heartbeatBody());
        auto rr = server::readRecords(kReply, {1, 2, 3, 4, 5});
        benchmark::DoNotOptimize(rr.records.size());
    }
}
BENCHMARK(BM_HeartbeatWhole);

} // namespace
