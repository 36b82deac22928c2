// The profile picture's pixel work: a phone photo stretched to the picture
// and one quarter turn of the picture.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/picture/picture_pixels.h"

namespace {

// Builds a w by h test picture, four bytes per pixel, from a fixed formula, so each run works on
// the same varied bytes with no image file. The sizes are widened before multiplying: 4032 x 3024
// needs 48,771,072 bytes.
platform::image::Texture photo(int w, int h) {
    platform::image::Texture t;
    t.width = w;
    t.height = h;
    t.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // Keeps bits 24 to 31 of each product, so neighbouring bytes differ widely: i = 0, 1, 2 give
    // 0, 158, 60.
    for (std::size_t i = 0; i < t.rgba.size(); ++i)
        t.rgba[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    return t;
}

void BM_Stretch4032x3024To256(benchmark::State& state) {
    const auto src = photo(4032, 3024);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture::stretch(src, 256, 256));
}
BENCHMARK(BM_Stretch4032x3024To256)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn256(benchmark::State& state) {
    // Shrunk before the loop, so only the turn of the 256 x 256 picture is timed.
    const auto src = picture::stretch(photo(4032, 3024), 256, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture::rotate(src, 90));
}
BENCHMARK(BM_QuarterTurn256)->Unit(benchmark::kMillisecond);

void BM_Resize256To64(benchmark::State& state) {
    const auto src = photo(256, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(picture::stretch(src, 64, 64));
}
BENCHMARK(BM_Resize256To64)->Unit(benchmark::kMicrosecond);

} // namespace
