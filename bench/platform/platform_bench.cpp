// Cost of the request hash and of one save-file load and save.
#include "platform/crypto/sha256.h"
#include "platform/store/kv_store.h"
#include "platform/text/text_units.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void BM_RequestHash200(benchmark::State& state) {
    // A request text of the usual shape: field values followed by the key.
    std::string request;
    // The loop may overshoot, so the text is cut to exactly 191 bytes; the 9-character key then
    // makes it 200.
    while (request.size() < 191)
        request += "player42" + std::to_string(request.size());
    request.resize(191);
    request += "k3Y9q2Lm7";
    for (auto _ : state) {
        // The conversion to ASCII is timed together with the hash.
        benchmark::DoNotOptimize(platform::crypto::sha256Hex(platform::text::toAsciiWithQuestion(request)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(request.size()));
}
BENCHMARK(BM_RequestHash200);

// Each iteration reads the file, sets one value and writes the whole store back. The save before
// the loop gives the first load a file to read.
void BM_StoreLoadSave(benchmark::State& state) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("hoop-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "gamedat.es3";
    platform::store::KvStore store;
    store.set("v4", std::int32_t{1});
    store.set("v5", std::string("player one"));
    store.set("v6", std::string("v1:bm9uY2Vub25jZW5vbmNlY2lwaGVydGV4dHRhZ3RhZ3RhZ3RhZw=="));
    store.set("v7", std::int32_t{0});
    std::string error;
    if (!store.save(file, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        auto loaded = platform::store::KvStore::load(file);
        loaded.store.set("v7", std::int32_t{1});
        benchmark::DoNotOptimize(loaded.store.save(file, &error));
    }
    // With an error_code, a failed clean-up does not throw after the measurement is done.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_StoreLoadSave);

} // namespace
