// One seedable random source per app, so a seeded run repeats exactly.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void seed(uint64_t s) { gen_.seed(s); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
    }
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        if (maxInclusive <= minInclusive) return minInclusive;
        return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(gen_);
    }
    float value() { return Range(0.0f, 1.0f); }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

} // namespace engine
