// What the in-process OTP stand-in adds to an app start and exit: one start
// (bind, threads, accept loop running) and one stop.
#include <benchmark/benchmark.h>

#include "peers/otp/otp_server.h"

static void BM_OtpStartStop(benchmark::State& state) {
    for (auto _ : state) {
        otp::Options o;
        o.threads = static_cast<int>(state.range(0));
        otp::OtpServer server(o);
        if (!server.start()) state.SkipWithError("no start");
        server.stop();
    }
}
// 8: the stand-in alone; 3: as the app runs it.
BENCHMARK(BM_OtpStartStop)->Arg(8)->Arg(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
