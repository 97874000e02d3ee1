/*
 * Maps raw 32-bit generator output to ints and floats; the calls share one generator, so the
 * number and order of draws shape later results.
 */
#include "platform/core/Random.h"

namespace bp {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do { r = gen_(); } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

// The shift keeps 24 bits, which a float holds exactly; 16777215 maps to 1, so both ends occur.
float Random::value01() { return static_cast<float>(gen_() >> 8) * (1.f / 16777215.f); }

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value01();
}

}  // namespace bp
