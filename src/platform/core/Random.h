// Seeded random numbers. The mapping from the generator's bits to a range is our
// own (not the standard distributions, whose output differs between libraries),
// so a seed replays the same game on every build.
#pragma once

#include <cstdint>
#include <random>

namespace bp {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }

    // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // A number in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    float value01();

private:
    std::mt19937 gen_;
};

}  // namespace bp
