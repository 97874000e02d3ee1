// The frame durations of runs at a set rate: steady, or jittered between half and
// twice the nominal from their own seed.
#include "platform/core/FrameClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bp {
namespace {

std::vector<float> frames(FrameClock& c, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(c.next());
    return out;
}

TEST(FrameClock, SteadyFramesLastOneOverTheRate) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        FrameClock c(fps);
        for (float dt : frames(c, 50)) EXPECT_FLOAT_EQ(dt, static_cast<float>(1.0 / fps)) << fps;
    }
}

TEST(FrameClock, JitteredFramesSpreadBetweenHalfAndTwiceTheNominal) {
    constexpr float kNominal = 1.f / 60.f;
    FrameClock c(60.0, true, 5);
    const std::vector<float> f = frames(c, 20000);
    const auto [lo, hi] = std::minmax_element(f.begin(), f.end());
    EXPECT_GE(*lo, kNominal * 0.5f * 0.9999f);
    EXPECT_LE(*hi, kNominal * 2.f * 1.0001f);
    // The whole range is used, and as many frames run long as short.
    EXPECT_LT(*lo, kNominal * 0.52f);
    EXPECT_GT(*hi, kNominal * 1.95f);
    const long longer = std::count_if(f.begin(), f.end(), [](float dt) { return dt > kNominal; });
    EXPECT_NEAR(static_cast<double>(longer) / f.size(), 0.5, 0.02);
    // Not a few values repeated: neighbouring frames differ.
    int same = 0;
    for (std::size_t i = 1; i < f.size(); ++i) same += f[i] == f[i - 1];
    EXPECT_LT(same, 10);
}

TEST(FrameClock, ASeedReplaysItsFramesAndAnotherDoesNot) {
    FrameClock a(60.0, true, 7), b(60.0, true, 7), other(60.0, true, 8);
    const std::vector<float> fa = frames(a, 100);
    EXPECT_EQ(fa, frames(b, 100));
    EXPECT_NE(fa, frames(other, 100));
}

TEST(FrameClock, PeekShowsTheFrameThatNextTakes) {
    FrameClock c(60.0, true, 3);
    for (int i = 0; i < 20; ++i) {
        const float seen = c.peek();
        EXPECT_EQ(c.peek(), seen) << "a second look shows the same frame";
        EXPECT_EQ(c.next(), seen);
    }
    c.setJitter(false);
    c.setFrameSec(0.01f);
    EXPECT_FLOAT_EQ(c.peek(), 0.01f);
    EXPECT_FLOAT_EQ(c.next(), 0.01f);
}

}  // namespace
}  // namespace bp
