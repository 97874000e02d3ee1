// Flight: when the fly button is taken or refused, the thrust effect sets by
// patient state, the capsule's axis, and the thrust along the camera's facing.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace bp::test {
namespace {

MovementOptions highUp() {
    MovementOptions o;
    o.heroPosition = Vec3(0.f, 50.f, 0.f);
    o.ground = false;
    return o;
}

TEST(FlyBehaviour, FlyButtonTogglesFlightAndBack) {
    MovementFixture f;
    f.frames(5);
    f.press("Fly");
    EXPECT_TRUE(f.fly->flying());
    EXPECT_TRUE(f.manager->IsCurrentBehaviour(f.flyCode()));
    EXPECT_FALSE(f.body->useGravity);
    EXPECT_TRUE(f.anim->getBool("Fly"));

    // Flight asks the camera for its pitch limit on every physics step.
    f.untilNextStep();
    EXPECT_FLOAT_EQ(f.follow->targetMaxVerticalAngleValue(), 60.f);

    f.follow->SetTargetOffsets(Vec3(0.f, 2.f, 0.f), Vec3(1.f, 1.f, -4.f));
    f.capsule->setDirection(FlyBehaviour::kForwardAxis);
    f.frames(1);
    f.press("Fly");
    EXPECT_FALSE(f.fly->flying());
    EXPECT_TRUE(f.manager->IsCurrentBehaviour(f.moveCode()));
    EXPECT_TRUE(f.body->useGravity);
    EXPECT_FALSE(f.anim->getBool("Fly"));
    EXPECT_EQ(f.capsule->direction(), FlyBehaviour::kVerticalAxis);
    EXPECT_FLOAT_EQ(f.follow->targetCamOffsetValue().z, -2.f);  // offsets reset
    // Nothing sets the pitch limit back after a flight.
    f.frames(10);
    EXPECT_FLOAT_EQ(f.follow->targetMaxVerticalAngleValue(), 60.f);
}

struct ToggleCase {
    const char* name;
    bool overriding;
    int lockHolder;  // 0 none, 1 the walk (a jump), 2 some other behaviour
    bool flies;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class FlyToggle : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(FlyToggle, RefusedWhileOverridingOrAnotherBehaviourHoldsTheLock) {
    const ToggleCase& c = GetParam();
    MovementFixture f;
    f.frames(5);
    const int otherCode = GenericBehaviour::codeForTypeName("SomeOtherBehaviour");
    if (c.overriding) f.manager->OverrideWithBehaviour(f.move);
    if (c.lockHolder == 1) f.manager->LockTempBehaviour(f.moveCode());
    if (c.lockHolder == 2) f.manager->LockTempBehaviour(otherCode);
    f.press("Fly");
    EXPECT_EQ(f.fly->flying(), c.flies);
    EXPECT_EQ(f.manager->IsCurrentBehaviour(f.flyCode()), c.flies);
    EXPECT_EQ(!f.body->useGravity, c.flies);
    EXPECT_EQ(f.effectActive(0), c.flies);
    // Flying out of a jump frees the jump's lock; a foreign lock stays.
    const int expectedLock = c.lockHolder == 2 ? otherCode : (c.lockHolder == 1 && !c.flies ? f.moveCode() : 0);
    EXPECT_EQ(f.manager->lockedBehaviourCode(), expectedLock);
}

INSTANTIATE_TEST_SUITE_P(FlyBehaviour, FlyToggle,
                         ::testing::Values(ToggleCase{"Free", false, 0, true},
                                           ToggleCase{"DuringAJump", false, 1, true},
                                           ToggleCase{"WhileOverriding", true, 0, false},
                                           ToggleCase{"WhileAnotherHoldsTheLock", false, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlyBehaviour, FlyDuringARealJumpEndsTheJumpLock) {
    MovementFixture f;
    f.setAxes(0.f, 1.f);
    f.frames(60);
    f.press("Jump");
    while (!f.anim->getBool("Jump")) f.untilNextStep();
    ASSERT_EQ(f.manager->lockedBehaviourCode(), f.moveCode());
    f.frames(5);
    f.press("Fly");
    EXPECT_TRUE(f.fly->flying());
    EXPECT_EQ(f.manager->lockedBehaviourCode(), 0);
    EXPECT_FALSE(f.body->useGravity);
}

struct EffectCase {
    const char* name;
    bool patient;
    bool on[4];
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class ThrustEffects : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ThrustEffects, SetChosenByThePatientStateAtTheToggle) {
    const EffectCase& c = GetParam();
    MovementFixture f;
    f.frames(5);
    GameConstants::isPatient = c.patient;
    f.press("Fly");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.effectActive(i), c.on[i]) << "effect " << i;
    // Picking up or dropping the patient in flight does not swap the sets, and
    // landing switches off the set of the state at that moment.
    f.frames(1);
    f.press("Fly");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f.effectActive(i)) << "effect " << i;
}

INSTANTIATE_TEST_SUITE_P(FlyBehaviour, ThrustEffects,
                         ::testing::Values(EffectCase{"Alone", false, {true, true, false, false}},
                                           EffectCase{"WithPatient", true, {false, false, true, true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlyBehaviour, TooFewEffectsAreNoCrash) {
    MovementFixture f;
    f.fly->thurstEffect.resize(1);
    f.frames(5);
    GameConstants::isPatient = true;
    f.press("Fly");
    EXPECT_TRUE(f.fly->flying());
    EXPECT_FALSE(f.effectActive(0));
}

struct AxisCase {
    const char* name;
    bool patient;
    float h, v;
    int axis;
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class ColliderAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ColliderAxis, LiesAlongTheFlightOnlyWithoutAPatient) {
    const AxisCase& c = GetParam();
    MovementFixture f(highUp());
    f.frames(2);
    f.press("Fly");
    GameConstants::isPatient = c.patient;
    f.setAxes(c.h, c.v);
    f.frames(1);  // the manager reads the stick in the per-frame step
    f.untilNextStep();
    EXPECT_EQ(f.capsule->direction(), c.axis);
}

INSTANTIATE_TEST_SUITE_P(FlyBehaviour, ColliderAxis,
                         ::testing::Values(AxisCase{"ForwardAlone", false, 0.f, 1.f, 2},
                                           AxisCase{"SidewaysAlone", false, -0.5f, 0.f, 2},
                                           AxisCase{"HoverAlone", false, 0.2f, 0.2f, 1},
                                           AxisCase{"ForwardWithPatient", true, 0.f, 1.f, 1},
                                           AxisCase{"SidewaysWithPatient", true, 0.9f, 0.f, 1},
                                           AxisCase{"HoverWithPatient", true, 0.1f, 0.f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlyBehaviour, OverrideStandsTheColliderUp) {
    MovementFixture f(highUp());
    f.frames(2);
    f.press("Fly");
    f.setAxes(0.f, 1.f);
    f.frames(1);  // the manager reads the stick in the per-frame step
    f.untilNextStep();
    ASSERT_EQ(f.capsule->direction(), 2);
    f.manager->OverrideWithBehaviour(f.move);
    EXPECT_EQ(f.capsule->direction(), 1);
}

struct ThrustCase {
    const char* name;
    bool sprint;
    float factor;
};
void PrintTo(const ThrustCase& c, std::ostream* os) { *os << c.name; }

class Thrust : public ::testing::TestWithParam<ThrustCase> {};

TEST_P(Thrust, PushesAlongTheCameraFacingWithTheInitialFactor) {
    const ThrustCase& c = GetParam();
    MovementFixture f(highUp());
    f.frames(2);
    f.press("Fly");
    ASSERT_TRUE(f.fly->flying());
    f.hold("Sprint", c.sprint);
    f.setAxes(0.f, 1.f);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.fly->thrustFactor(), c.factor);

    // Camera facing +z and level: each 0.02 s step adds factor x 0.02 m/s along z.
    const float vz0 = f.body->velocity().z;
    f.fly->FlyManagement(0.f, 1.f);
    f.world->physicsStep(*f.engine, 0.02f);
    EXPECT_NEAR(f.body->velocity().z - vz0, c.factor * 0.02f, 1e-3f * c.factor);

    // Across frames each step starts again from the animation's motion, so the
    // hero covers factor x 0.02 x 0.02 m per step, and keeps his height.
    f.frames(1);
    const Vec3 p0 = f.hero->transform().position();
    const int steps0 = f.stepCounter->steps;
    f.frames(30);
    const int steps = f.stepCounter->steps - steps0;
    ASSERT_GT(steps, 0);
    const Vec3 p1 = f.hero->transform().position();
    EXPECT_NEAR(p1.z - p0.z, c.factor * 0.02f * 0.02f * float(steps), 0.02f * c.factor * 0.02f);
    EXPECT_NEAR(p1.y, p0.y, 1e-3f);  // no gravity in flight
    EXPECT_NEAR(p1.x, p0.x, 1e-3f);

    // Looking up, the thrust follows the camera's full facing.
    f.follow->SetMaxVerticalAngle(60.f);
    f.input().setAxis(InputSource::Script, "Mouse Y", 1.f);
    f.frames(10);
    f.input().setAxis(InputSource::Script, "Mouse Y", 0.f);
    f.frames(1);
    const float yBefore = f.hero->transform().position().y;
    f.frames(30);
    EXPECT_GT(f.hero->transform().position().y, yBefore + 0.5f);

    // Letting go of the stick, the hero hovers in place.
    f.setAxes(0.f, 0.f);
    f.frames(2);
    const Vec3 hover = f.hero->transform().position();
    f.frames(30);
    EXPECT_LT(glm::length(f.hero->transform().position() - hover), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FlyBehaviour, Thrust,
                         ::testing::Values(ThrustCase{"Cruising", false, 400.f},
                                           ThrustCase{"Sprinting", true, 800.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlyBehaviour, HoveringTurnsTheHeroLevel) {
    MovementFixture f(highUp());
    f.frames(2);
    f.press("Fly");
    f.follow->SetMaxVerticalAngle(60.f);
    f.input().setAxis(InputSource::Script, "Mouse Y", 1.f);
    f.frames(10);
    f.input().setAxis(InputSource::Script, "Mouse Y", 0.f);
    f.setAxes(0.f, 1.f);
    f.frames(60);
    ASSERT_GT(f.hero->transform().forward().y, 0.3f);  // climbing along the camera
    f.setAxes(0.f, 0.f);
    f.frames(240);
    EXPECT_NEAR(f.hero->transform().forward().y, 0.f, 0.01f);
    EXPECT_EQ(f.manager->GetLastDirection().y, 0.f);
}

}  // namespace
}  // namespace bp::test
