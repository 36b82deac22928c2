// Stand-in for libFuzzer's driver when the compiler has none: replays every
// file of the seed corpus folders given on the command line, then a bounded
// run of byte mutations of them, through the same entry point. Seeds are taken
// in name order, so a run is the same on every checkout; HOOP_FUZZ_SEED and
// HOOP_FUZZ_ROUNDS pick another mutation sequence and length for longer hunts;
// with HOOP_FUZZ_LAST=FILE each input is written there before it runs, so a
// crash leaves the input that caused it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void runOne(const std::string& s) {
    if (const char* last = std::getenv("HOOP_FUZZ_LAST")) {
        std::ofstream out(last, std::ios::binary | std::ios::trunc);
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            std::vector<std::filesystem::path> files;
            for (auto& e : std::filesystem::directory_iterator(p))
                files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (auto& f : files) {
                std::ifstream in(f, std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        } else if (std::filesystem::is_regular_file(p, ec)) {
            std::ifstream in(p, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (auto& s : seeds)
        runOne(s);
    auto fromEnv = [](const char* name, unsigned long fallback) {
        const char* v = std::getenv(name);
        if (!v || !*v) return fallback;
        char* end = nullptr;
        unsigned long n = std::strtoul(v, &end, 10);
        return *end ? fallback : n;
    };
    std::mt19937 rng(static_cast<std::mt19937::result_type>(fromEnv("HOOP_FUZZ_SEED", 12345)));
    const int rounds = static_cast<int>(fromEnv("HOOP_FUZZ_ROUNDS", 20000));
    for (int r = 0; r < rounds; ++r) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!s.empty()) s[rng() % s.size()] = static_cast<char>(rng());
                break;
            case 1:
                s.insert(s.begin() + (s.empty() ? 0 : rng() % (s.size() + 1)), static_cast<char>(rng()));
                break;
            case 2:
                if (!s.empty()) s.erase(rng() % s.size(), 1 + rng() % 16);
                break;
            case 3:
                if (!s.empty()) s.resize(rng() % (s.size() + 1));
                break;
            }
        }
        runOne(s);
    }
    std::printf("fuzz: %zu seeds, %d mutations, no crash\n", seeds.size(), rounds);
    return 0;
}
