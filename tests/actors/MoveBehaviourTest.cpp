// Walking and jumping: the speed parameter (scroll factor, sprint, carrying), the
// standing and running take-off, the in-air push and the landing conditions.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "MovementFixture.h"

namespace bp::test {
namespace {

struct GaitCase {
    const char* name;
    bool patient;
    bool sprint;
    float speed;
};
void PrintTo(const GaitCase& c, std::ostream* os) { *os << c.name; }

class Gait : public ::testing::TestWithParam<GaitCase> {};

TEST_P(Gait, SpeedParameterFromStickSprintAndCarrying) {
    const GaitCase& c = GetParam();
    MovementFixture f;
    GameConstants::isPatient = c.patient;
    f.hold("Sprint", c.sprint);
    f.setAxes(0.f, 1.f);
    f.frames(60);
    EXPECT_FLOAT_EQ(f.move->speedValue(), c.speed);
    EXPECT_NEAR(f.anim->getFloat("Speed"), c.speed, 0.01f);  // damped over 0.1 s, settled after a second
}

INSTANTIATE_TEST_SUITE_P(MoveBehaviour, Gait,
                         ::testing::Values(GaitCase{"Run", false, false, 1.0f}, GaitCase{"Sprint", false, true, 2.0f},
                                           GaitCase{"Carry", true, false, 3.0f},
                                           GaitCase{"CarryingBeatsSprinting", true, true, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveBehaviour, HalfStickWalksAtHalfTheFactorAndTheHeroTurnsToTheStick) {
    MovementFixture f;
    f.setAxes(0.5f, 0.f);  // to the right of the camera's facing (+x)
    f.frames(120);
    EXPECT_FLOAT_EQ(f.move->speedValue(), 0.5f);
    EXPECT_GT(f.hero->transform().forward().x, 0.95f);
    EXPECT_EQ(f.manager->GetLastDirection(), Vec3(0.5f, 0.f, 0.f));
    // Root motion of the walk carries the hero along his facing.
    const Vec3 p = f.hero->transform().position();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_GT(p.x, 2.f * std::abs(p.z));
}

TEST(MoveBehaviour, ScrollKeepsTheSpeedFactorWithinItsBounds) {
    MovementFixture f;
    f.setAxes(0.f, 1.f);
    const float scrolls[] = {0.3f, -0.05f, 5.f, -0.4f, -5.f, 0.1f, 100.f, -100.f};
    for (float s : scrolls) {
        f.input().setAxis(InputSource::Script, "Mouse ScrollWheel", s);
        for (int i = 0; i < 10; ++i) {
            f.frames(1);
            const float seeker = f.move->speedSeekerValue();
            ASSERT_GE(seeker, 0.15f) << "scroll " << s;
            ASSERT_LE(seeker, 1.0f) << "scroll " << s;
        }
    }
    EXPECT_FLOAT_EQ(f.move->speedSeekerValue(), 0.15f);
    EXPECT_FLOAT_EQ(f.move->speedValue(), 0.15f);
    // Each frame's notches count once, however many physics steps the frame holds.
    for (const float dt : {1.f / 30.f, 1.f / 144.f}) {
        const float before = f.move->speedSeekerValue();
        f.input().setAxis(InputSource::Script, "Mouse ScrollWheel", 0.2f);
        f.engine->runFrame(dt);
        f.input().setAxis(InputSource::Script, "Mouse ScrollWheel", 0.f);
        f.engine->runFrame(dt);
        EXPECT_NEAR(f.move->speedSeekerValue(), before + 0.2f, 1e-5f) << dt;
    }
}

TEST(MoveBehaviour, StandingJumpSetsOnlyTheFlagAndTheLock) {
    MovementFixture f;
    f.frames(30);
    f.press("Jump");
    EXPECT_TRUE(f.move->jumpRequested());
    while (!f.anim->getBool("Jump")) f.untilNextStep();
    EXPECT_EQ(f.manager->lockedBehaviourCode(), f.moveCode());
    EXPECT_NEAR(f.body->velocity().y, 0.f, 0.2f);  // no take-off speed
    EXPECT_FLOAT_EQ(f.capsule->dynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(f.capsule->staticFriction(), 0.6f);
}

TEST(MoveBehaviour, RunningJumpTakesOffAndLandsBack) {
    MovementFixture f;
    f.setAxes(0.f, 1.f);
    f.frames(60);
    ASSERT_GT(f.anim->getFloat("Speed"), 0.1f);
    f.press("Jump");
    while (!f.anim->getBool("Jump")) f.untilNextStep();
    EXPECT_FLOAT_EQ(f.capsule->dynamicFriction(), 0.f);
    EXPECT_FLOAT_EQ(f.capsule->staticFriction(), 0.f);
    // sqrt(2 g h) with g = 9.81 and h = 1.5; the step's gravity already took a little.
    EXPECT_NEAR(f.body->velocity().y, std::sqrt(2.f * 9.81f * 1.5f), 0.25f);
    EXPECT_EQ(f.manager->lockedBehaviourCode(), f.moveCode());

    float highest = 0.f;
    int framesInAir = 0;
    while (f.anim->getBool("Jump") && framesInAir < 300) {
        f.frames(1);
        ++framesInAir;
        highest = std::max(highest, f.hero->transform().position().y);
    }
    EXPECT_GT(highest, 1.2f);
    EXPECT_LT(framesInAir, 120);
    EXPECT_FALSE(f.move->jumpRequested());
    EXPECT_EQ(f.manager->lockedBehaviourCode(), 0);
    EXPECT_FLOAT_EQ(f.capsule->dynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(f.capsule->staticFriction(), 0.6f);
    EXPECT_TRUE(f.anim->getBool("Grounded"));
}

// A jump pressed while the hero has stood still long enough for his body to rest
// (as through the briefing before a level's controls come up) never falls, so the
// landing cannot wait for a downward speed: it must still end, and the walk work again.
TEST(MoveBehaviour, JumpFromRestEndsAndTheWalkWorksAgain) {
    struct Order {
        const char* name;
        float restSec;
        bool holdJumpThrough;  // the key is kept down past the landing
    };
    const Order orders[] = {{"fresh", 0.2f, false}, {"rested", 4.f, false}, {"restedKeyHeld", 4.f, true}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        MovementFixture f;
        f.frames(static_cast<int>(o.restSec * 60.f));
        if (o.holdJumpThrough) {
            f.hold("Jump", true);
            f.frames(1);
        } else {
            f.press("Jump");
        }
        int frames = 0;
        while (!f.anim->getBool("Jump") && frames < 30) {
            f.frames(1);
            ++frames;
        }
        ASSERT_TRUE(f.anim->getBool("Jump"));
        frames = 0;
        while (f.anim->getBool("Jump") && frames < 180) {
            f.frames(1);
            ++frames;
        }
        f.hold("Jump", false);
        EXPECT_FALSE(f.anim->getBool("Jump")) << "still in the jump pose after 3 s";
        EXPECT_EQ(f.manager->lockedBehaviourCode(), 0);
        EXPECT_FALSE(f.move->jumpRequested());

        const float z = f.hero->transform().position().z;
        f.setAxes(0.f, 1.f);
        f.frames(60);
        EXPECT_GT(f.hero->transform().position().z, z + 1.f) << "the walk is locked";
        f.setAxes(0.f, 0.f);
        f.frames(10);
        f.press("Jump");
        f.frames(2);
        EXPECT_TRUE(f.anim->getBool("Jump")) << "a second jump is refused";
    }
}

struct LandingCase {
    const char* name;
    float height;    // of the feet above the ground
    float verticalVelocity;
    bool lands;
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class Landing : public ::testing::TestWithParam<LandingCase> {};

TEST_P(Landing, NeedsBothADownwardVelocityAndGround) {
    const LandingCase& c = GetParam();
    MovementFixture f;
    f.frames(10);
    // In the middle of a jump: flag, lock and request set, frictions off.
    f.setField(*f.move, "jump", Value(true));
    f.anim->setBool("Jump", true);
    f.manager->LockTempBehaviour(f.moveCode());
    f.capsule->setDynamicFriction(0.f);
    f.capsule->setStaticFriction(0.f);
    f.hero->transform().setPosition(Vec3(0.f, c.height, 0.f));
    f.body->setVelocity(Vec3(0.f, c.verticalVelocity, 0.f));
    f.move->JumpManagement();
    EXPECT_EQ(!f.anim->getBool("Jump"), c.lands);
    EXPECT_EQ(!f.move->jumpRequested(), c.lands);
    EXPECT_EQ(f.manager->lockedBehaviourCode() == 0, c.lands);
    EXPECT_FLOAT_EQ(f.capsule->dynamicFriction(), c.lands ? 0.6f : 0.f);
}

INSTANTIATE_TEST_SUITE_P(MoveBehaviour, Landing,
                         ::testing::Values(LandingCase{"RisingOffTheGround", 0.05f, 3.f, false},
                                           LandingCase{"FallingHighUp", 3.f, -3.f, false},
                                           LandingCase{"FallingOntoTheGround", 0.05f, -3.f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveBehaviour, AirborneHeroIsPushedForwardUnlessTouchingSomething) {
    MovementFixture f;
    f.frames(10);
    f.anim->setBool("Jump", true);
    f.manager->LockTempBehaviour(f.moveCode());
    f.hero->transform().setPosition(Vec3(0.f, 5.f, 0.f));
    f.body->setVelocity(Vec3(0.f));
    f.setField(*f.move, "isColliding", Value(false));  // the ground contact ends only with the next step
    f.move->JumpManagement();
    f.world->physicsStep(*f.engine, 0.02f);
    // 10 x 9.81 x 2 m/s^2 along the hero's facing (+z) for one step.
    EXPECT_NEAR(f.body->velocity().z, 196.2f * 0.02f, 0.01f);

    // Across frames the jump animation owns the horizontal speed, so the push
    // adds one step's worth on top of it instead of piling up.
    f.frames(30);
    EXPECT_LT(f.body->velocity().z, 196.2f * 0.02f * 1.01f);
    EXPECT_GT(f.hero->transform().position().z, 0.5f);

    f.body->setVelocity(Vec3(0.f));
    f.setField(*f.move, "isColliding", Value(true));
    const float before = f.body->velocity().z;
    f.move->JumpManagement();
    f.world->physicsStep(*f.engine, 0.02f);
    EXPECT_NEAR(f.body->velocity().z, before, 1e-4f);
}

TEST(MoveBehaviour, JumpIsRefusedWhileFlightIsCurrentOrSomethingOverrides) {
    MovementFixture f;
    f.frames(5);
    f.manager->RegisterBehaviour(f.flyCode());
    f.press("Jump");
    EXPECT_FALSE(f.move->jumpRequested());
    f.frames(1);
    f.manager->UnregisterBehaviour(f.flyCode());
    f.manager->OverrideWithBehaviour(f.fly);
    f.press("Jump");
    EXPECT_FALSE(f.move->jumpRequested());
    f.frames(1);
    f.manager->RevokeOverridingBehaviour(f.fly);
    f.press("Jump");
    EXPECT_TRUE(f.move->jumpRequested());
}

}  // namespace
}  // namespace bp::test
