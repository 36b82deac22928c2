// The heartbeat's whole round trip on the app side: a logged-on app sends
// Post_UpdateTime to a server on loopback and runs frames until the reply is
// read. Counts the heap allocations of the app's thread per round trip and
// those of the frames in between, which start and finish no request.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "app/hoop_app.h"
#include "app/vn_core.h"
#include "engine/engine.h"
#include "platform/http/http_client.h"
#include "server/server_client.h"

#include "bench/alloc_counter.h"

namespace {

// Answers the heartbeat with a fixed reply, on its own threads.
class HeartbeatServer {
public:
    HeartbeatServer() {
        srv_.Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<?xml version=\"1.0\"?><Reply><Status>POSTUPDATETIME</Status><GResult>"
                            "<Pxy0>Done0</Pxy0><Pxy1>345678901</Pxy1><Pxy2>45296</Pxy2><Pxy3>4000</Pxy3>"
                            "<Pxy4>4</Pxy4><Pxy5>20</Pxy5></GResult></Reply>",
                            "text/html");
        });
        port_ = srv_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_.listen_after_bind(); });
        while (!srv_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeartbeatServer() {
        srv_.stop();
        thread_.join();
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    httplib::Server srv_;
    int port_ = 0;
    std::thread thread_;
};

void BM_HeartbeatRoundTrip(benchmark::State& state) {
    HeartbeatServer server;
    engine::ManualClock clock;
    HoopAppOptions opt;
    opt.config.dataDir =
        std::filesystem::temp_directory_path() / ("hoop-bench-beat-" + std::to_string(getpid()));
    std::filesystem::create_directories(opt.config.dataDir);
    opt.config.serverBaseProd = server.root();
    opt.config.serverBaseDev = server.root();
    opt.config.deviceIp = "192.168.1.20";
    opt.resourceDir = HOOP_RESOURCE_DIR;
    HoopApp app(clock, opt);
    if (!app.start(nullptr)) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto& core = app.core();
    core.g_str_GID = "12345";
    core.g_str_Menu_Cur = "3";
    core.server().sessionToken = "0123456789abcdef0123456789abcdef";
    auto frame = [&] {
        // Only the heartbeats this benchmark sends: the frame work's own
        // timer is held back, and the reply watch stays answered.
        core.g_f_Time2PeriodUpdate = 0;
        core.g_f_Time2ReceiveUpdate = 0;
        clock.advance(1.0 / 30);
        app.frame();
    };
    auto roundTrip = [&](int64_t* quietFrames, int64_t* quietAllocations) {
        auto id = app.engine().StartCoroutine(core.server().Post_UpdateTime());
        // The frames between the start and the one that delivers the reply.
        for (int i = 0; i < 1000 && app.engine().routines().running(id); ++i) {
            app.engine().waitForIo(0.05);
            const long before = bench_alloc::threadAllocations();
            const bool pending = core.server().Http().pending() > 0;
            frame();
            if (pending && core.server().Http().pending() > 0 && quietFrames) {
                ++*quietFrames;
                *quietAllocations += bench_alloc::threadAllocations() - before;
            }
        }
        return !app.engine().routines().running(id);
    };
    // The first exchanges load libcurl, connect and size the buffers.
    for (int i = 0; i < 5; ++i)
        if (!roundTrip(nullptr, nullptr)) {
            state.SkipWithError("the heartbeat got no reply");
            return;
        }
    const int64_t serverTimeBefore = core.g_l_sec_TimeInServerFrom2016;
    int64_t trips = 0, quietFrames = 0, quietAllocations = 0;
    const long before = bench_alloc::threadAllocations();
    for (auto _ : state) {
        if (!roundTrip(&quietFrames, &quietAllocations)) {
            state.SkipWithError("the heartbeat got no reply");
            return;
        }
        ++trips;
    }
    state.counters["allocs_per_round_trip"] =
        static_cast<double>(bench_alloc::threadAllocations() - before) / static_cast<double>(trips);
    state.counters["allocs_per_waiting_frame"] =
        quietFrames ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
    state.counters["reply_read"] = core.g_l_sec_TimeInServerFrom2016 == 345678901 && serverTimeBefore != 0;
}
BENCHMARK(BM_HeartbeatRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
