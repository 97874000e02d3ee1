// The hero seen at 60 frames a second, measured as a player saw the fault: his
// simulated position stands still in every sixth frame (the one that runs no
// physics step), in flight and on foot; where he is drawn, it never does, and the
// follow camera keeps the same distance to him in every frame.
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace bp::test {
namespace {

struct GaitCase {
    const char* name;
    bool flying;
};
void PrintTo(const GaitCase& c, std::ostream* os) { *os << c.name; }

class HeroDrawnMotion : public ::testing::TestWithParam<GaitCase> {};

TEST_P(HeroDrawnMotion, TheDrawnHeroNeverStandsStillWhileHeMoves) {
    MovementOptions o;
    if (GetParam().flying) {
        o.heroPosition = Vec3(0.f, 50.f, 0.f);
        o.ground = false;
    }
    MovementFixture f(o);
    f.frames(2);
    if (GetParam().flying) f.press("Fly");
    f.setAxes(0.f, 1.f);
    f.frames(120);  // up to speed

    int simStill = 0, drawnStill = 0;
    float shortest = 1e9f, longest = 0.f;
    Vec3 sim = f.hero->transform().position();
    Vec3 drawn = f.hero->transform().drawnPosition();
    const Vec3 camToHero = f.hero->transform().drawnPosition() - f.camObj->transform().position();
    for (int i = 0; i < 60; ++i) {
        f.frames(1);
        const Vec3 s = f.hero->transform().position();
        const Vec3 d = f.hero->transform().drawnPosition();
        simStill += glm::length(s - sim) < 1e-6f;
        const float step = glm::length(d - drawn);
        drawnStill += step < 1e-6f;
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        EXPECT_LT(glm::length(d - f.camObj->transform().position() - camToHero), 0.05f) << "frame " << i;
        sim = s;
        drawn = d;
    }
    EXPECT_EQ(simStill, 10) << "the fault as measured: every sixth frame";
    EXPECT_EQ(drawnStill, 0);
    EXPECT_GT(shortest, 0.7f * longest) << "evenly spaced frame to frame";
}

INSTANTIATE_TEST_SUITE_P(Hero, HeroDrawnMotion,
                         ::testing::Values(GaitCase{"OnFoot", false}, GaitCase{"InFlight", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bp::test
