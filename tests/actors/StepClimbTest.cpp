// Steps and kerbs: the walk lifts the hero onto a rise of up to 25 cm across his path
// (walking, running or carrying someone) without a jump, and leaves taller blocks,
// and steps with no room on top, to the jump.
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace bp::test {
namespace {

struct Block {
    Vec3 centre;
    Vec3 size;
};

enum class Gait { Walk, Run, Carry };

struct StepCase {
    const char* name;
    std::vector<Block> blocks;  // on the hero's way north (+z), the first riser at z = 3
    Gait gait;
    float topY;    // where the feet end up when he gets on
    bool climbs;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// Long enough that four seconds of running stay on it.
Block kerb(float h) { return {Vec3(0.f, h * 0.5f, 23.f), Vec3(20.f, h, 40.f)}; }

struct Walk {
    float endZ = 0.f;
    float endY = 0.f;
    float highestY = -1.f;
};

Walk walkNorth(MovementFixture& f, Gait gait, float seconds) {
    GameConstants::isPatient = gait == Gait::Carry;
    // A walking stick (Speed 0.4, the walk clip), full stick (the run); carrying
    // forces the carry walk whatever the stick.
    f.setAxes(0.f, gait == Gait::Walk ? 0.4f : 1.f);
    Walk w;
    const int n = static_cast<int>(seconds * 60.f);
    for (int i = 0; i < n; ++i) {
        f.frames(1);
        w.highestY = std::max(w.highestY, f.hero->transform().drawnPosition().y);
    }
    const Vec3 p = f.hero->transform().position();
    w.endZ = p.z;
    w.endY = p.y;
    return w;
}

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, ClimbedWithoutAJumpUpToAQuarterMetre) {
    const StepCase& c = GetParam();
    MovementFixture f;
    int i = 0;
    for (const Block& b : c.blocks) {
        Object& o = f.scene().createObject("Block" + std::to_string(i++));
        o.transform().setPosition(b.centre);
        o.addComponent<BoxCollider>().setSize(b.size);
    }
    const Walk w = walkNorth(f, c.gait, 4.f);
    if (c.climbs) {
        EXPECT_GT(w.endZ, 4.5f) << "walked on over the top";
        EXPECT_NEAR(w.endY, c.topY, 0.02f);
        EXPECT_LT(w.highestY, c.topY + 0.04f) << "lifted onto it, not tossed over it";
        EXPECT_FALSE(f.anim->getBool("Jump"));
    } else {
        EXPECT_LT(w.endZ, 3.f) << "held at the riser";
        EXPECT_LT(w.endY, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    MoveBehaviour, Steps,
    ::testing::Values(
        StepCase{"RoadKerbWalking", {kerb(0.12f)}, Gait::Walk, 0.12f, true},
        StepCase{"Kerb20Walking", {kerb(0.2f)}, Gait::Walk, 0.2f, true},
        StepCase{"Kerb25Walking", {kerb(0.25f)}, Gait::Walk, 0.25f, true},
        StepCase{"Kerb20Carrying", {kerb(0.2f)}, Gait::Carry, 0.2f, true},
        StepCase{"Kerb25Carrying", {kerb(0.25f)}, Gait::Carry, 0.25f, true},
        StepCase{"Kerb25Running", {kerb(0.25f)}, Gait::Run, 0.25f, true},
        StepCase{"Stairs", {{Vec3(0.f, 0.09f, 23.f), Vec3(20.f, 0.18f, 40.f)},
                            {Vec3(0.f, 0.18f, 23.35f), Vec3(20.f, 0.36f, 39.3f)},
                            {Vec3(0.f, 0.27f, 23.7f), Vec3(20.f, 0.54f, 38.6f)}},
                 Gait::Walk, 0.54f, true},
        StepCase{"Block30Walking", {kerb(0.3f)}, Gait::Walk, 0.f, false},
        StepCase{"Block30Running", {kerb(0.3f)}, Gait::Run, 0.f, false},
        StepCase{"Block30Carrying", {kerb(0.3f)}, Gait::Carry, 0.f, false},
        // A 20 cm step under a wall 1.2 m up: no room for him on top.
        StepCase{"StepUnderALowWall",
                 {kerb(0.2f), {Vec3(0.f, 1.5f, 23.f), Vec3(20.f, 0.6f, 40.f)}},
                 Gait::Walk, 0.f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The block a step will not climb is still the jump's: a running jump gets onto it.
TEST(MoveBehaviourSteps, ABlockTooTallToStepOntoIsJumpedOnto) {
    MovementFixture f;
    Object& o = f.scene().createObject("Block");
    o.transform().setPosition(kerb(0.3f).centre);
    o.addComponent<BoxCollider>().setSize(kerb(0.3f).size);
    f.setAxes(0.f, 1.f);
    f.frames(20);
    ASSERT_LT(f.hero->transform().position().z, 2.f);
    f.press("Jump");
    f.frames(180);
    EXPECT_GT(f.hero->transform().position().z, 4.f);
    EXPECT_NEAR(f.hero->transform().position().y, 0.3f, 0.03f);
}

// A ramp is walked up by the capsule itself: the step lift never bounces him on it.
TEST(MoveBehaviourSteps, ARampIsNoStep) {
    MovementFixture f;
    Object& ramp = f.scene().createObject("Ramp");
    // 15 degrees, its surface meeting the ground at z = 3 with no lip.
    const float a = glm::radians(15.f);
    ramp.transform().setPosition(Vec3(0.f, 5.2f * std::sin(a) - 0.05f * std::cos(a), 3.f + 5.2f * std::cos(a)));
    ramp.transform().setRotation(Quat(glm::radians(Vec3(-15.f, 0.f, 0.f))));
    ramp.addComponent<BoxCollider>().setSize(Vec3(20.f, 0.1f, 10.4f));
    GameConstants::isPatient = false;
    f.setAxes(0.f, 0.4f);
    float fastestRise = 0.f;
    for (int i = 0; i < 240; ++i) {
        f.frames(1);
        EXPECT_FALSE(f.move->steppingUp()) << "frame " << i;
        fastestRise = std::max(fastestRise, f.body->velocity().y);
    }
    EXPECT_GT(f.hero->transform().position().y, 0.3f) << "he went up it";
    EXPECT_LT(fastestRise, 1.f);
}

}  // namespace
}  // namespace bp::test
