// Drawn motion: bodies step every 0.02 s while frames come at their own rate, and are
// drawn between their last two steps, so a body moving at constant speed is seen
// moving evenly at any frame rate while game logic reads the simulated pose.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "PhysicsFixture.h"

namespace bp::test {
namespace {

constexpr float kSpeed = 3.f;        // m/s along x
constexpr float kSpinRadSec = 2.f;   // about y

struct RateCase {
    const char* name;
    float frameSec;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class DrawnMotionRates : public ::testing::TestWithParam<RateCase> {};

// Angle between two rotations, radians.
float angleBetweenRotations(const Quat& a, const Quat& b) {
    return 2.f * std::acos(std::min(1.f, std::abs(glm::dot(a, b))));
}

TEST_P(DrawnMotionRates, ABodyAtConstantSpeedIsDrawnAtEvenlySpacedPoses) {
    const float dt = GetParam().frameSec;
    PhysicsFixture f;
    Object& o = f.ball("Runner", Vec3(0.f, 5.f, 0.f));
    RigidBody& rb = f.body(o, false, false);
    rb.angularDrag = 0.f;
    rb.setVelocity(Vec3(kSpeed, 0.f, 0.f));
    rb.setAngularVelocity(Vec3(0.f, kSpinRadSec, 0.f));
    for (int i = 0; i < 5; ++i) f.engine->runFrame(dt);

    std::vector<float> drawnX, simX;
    std::vector<Quat> drawnRot;
    const int frames = static_cast<int>(std::lround(1.f / dt));
    for (int i = 0; i < frames; ++i) {
        f.engine->runFrame(dt);
        drawnX.push_back(o.transform().drawnPosition().x);
        drawnRot.push_back(o.transform().drawnRotation());
        simX.push_back(o.transform().position().x);
        // Game logic reads the last step's pose, which the drawn one trails by less than a step.
        EXPECT_EQ(o.transform().position(), rb.position());
        const float lag = simX.back() - drawnX.back();
        EXPECT_GE(lag, -1e-4f);
        EXPECT_LE(lag, kSpeed * Clock::kFixedStepSec + 1e-4f);
    }
    for (int i = 1; i < frames; ++i) {
        EXPECT_NEAR(drawnX[i] - drawnX[i - 1], kSpeed * dt, 2e-4f) << "frame " << i;
        EXPECT_NEAR(angleBetweenRotations(drawnRot[i], drawnRot[i - 1]), kSpinRadSec * dt, 2e-3f) << "frame " << i;
    }
    if (std::abs(dt - 1.f / 60.f) < 1e-6f) {
        // What the eye saw before: at 60 frames a second the simulated pose stands
        // still in every sixth frame, the one that runs no step.
        int still = 0;
        for (int i = 1; i < frames; ++i) still += simX[i] == simX[i - 1];
        EXPECT_EQ(still, frames / 6);
    }
}

INSTANTIATE_TEST_SUITE_P(DrawnMotion, DrawnMotionRates,
                         ::testing::Values(RateCase{"At60", 1.f / 60.f}, RateCase{"At144", 1.f / 144.f},
                                           RateCase{"At75", 1.f / 75.f}, RateCase{"At50", 1.f / 50.f},
                                           RateCase{"At45", 1.f / 45.f}, RateCase{"At30", 1.f / 30.f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Moves its object by a fixed amount each physics step or each frame, as game code
// drives a kinematic body.
class Pusher : public Component {
public:
    bool perFrame = false;

protected:
    void onFixedUpdate(float dt) override {
        if (!perFrame) transform().translate(Vec3(kSpeed * dt, 0.f, 0.f));
    }
    void onUpdate(float dt) override {
        if (perFrame) transform().translate(Vec3(kSpeed * dt, 0.f, 0.f));
    }
};

TEST(DrawnMotion, AKinematicBodyIsDrawnEvenlyWhetherGameCodeMovesItPerStepOrPerFrame) {
    for (const bool perFrame : {false, true}) {
        SCOPED_TRACE(perFrame ? "per frame" : "per step");
        PhysicsFixture f;
        f.registry.add<Pusher>("Pusher");
        Object& o = f.box("Platform", Vec3(0.f));
        f.body(o, true);
        o.addComponent<Pusher>().perFrame = perFrame;
        for (int i = 0; i < 5; ++i) f.engine->runFrame(1.f / 60.f);
        float last = o.transform().drawnPosition().x;
        for (int i = 0; i < 60; ++i) {
            f.engine->runFrame(1.f / 60.f);
            const float x = o.transform().drawnPosition().x;
            EXPECT_NEAR(x - last, kSpeed / 60.f, 2e-4f) << "frame " << i;
            last = x;
        }
    }
}

TEST(DrawnMotion, ABodyPutSomewhereNewIsDrawnThereAtOnceAndMovesOnEvenlyFromThere) {
    PhysicsFixture f;
    Object& o = f.ball("Runner", Vec3(0.f, 5.f, 0.f));
    Object& badge = f.scene().createObject("Badge", &o);
    badge.transform().setLocalPosition(Vec3(0.f, 1.f, 0.f));
    RigidBody& rb = f.body(o, false, false);
    rb.setVelocity(Vec3(kSpeed, 0.f, 0.f));
    for (int i = 0; i < 10; ++i) f.engine->runFrame(1.f / 60.f);
    ASSERT_NE(o.transform().drawnPosition(), o.transform().position()) << "between steps";

    // A script or a level start puts the body 100 m away between two frames.
    o.transform().setPosition(Vec3(100.f, 5.f, 0.f));
    EXPECT_EQ(o.transform().drawnPosition(), Vec3(100.f, 5.f, 0.f));
    EXPECT_EQ(badge.transform().drawnPosition(), Vec3(100.f, 6.f, 0.f));
    float last = 100.f;
    for (int i = 0; i < 30; ++i) {
        f.engine->runFrame(1.f / 60.f);
        const float x = o.transform().drawnPosition().x;
        EXPECT_GE(x, 100.f - 1e-4f) << "never drawn on the way from the old place";
        EXPECT_LE(x - last, kSpeed / 60.f * 1.5f + 1e-4f) << "frame " << i;
        last = x;
        EXPECT_NEAR(badge.transform().drawnPosition().x, x, 1e-4f);
    }

    // A body that leaves the world is drawn where its object is.
    rb.setEnabled(false);
    EXPECT_EQ(o.drawnPose(), nullptr);
    EXPECT_EQ(badge.transform().drawnWorldMatrix(), badge.transform().worldMatrix());
}

TEST(DrawnMotion, SteadyFramesMovingTheDrawnPosesAllocateNothing) {
    PhysicsFixture f;
    std::vector<Object*> crates;
    for (int i = 0; i < 8; ++i) {
        Object& c = f.box("Crate" + std::to_string(i), Vec3(i * 1.5f - 6.f, 3.f, 0.f));
        f.scene().createObject("Lid", &c).transform().setLocalPosition(Vec3(0.f, 0.5f, 0.f));
        f.body(c, false, false).setVelocity(Vec3(1.f, 0.f, 0.5f));
        crates.push_back(&c);
    }
    for (int i = 0; i < 30; ++i) f.engine->runFrame(1.f / 60.f);
    const float x0 = crates[0]->children().front()->transform().drawnPosition().x;
    std::vector<float> lidX(crates.size());
    const std::uint64_t allocations = alloc::countDuring([&] {
        for (int i = 0; i < 60; ++i) {
            f.engine->runFrame(1.f / 60.f);
            for (std::size_t k = 0; k < crates.size(); ++k)
                lidX[k] = crates[k]->children().front()->transform().drawnWorldMatrix()[3].x;
        }
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_NEAR(lidX[0] - x0, 1.f, 1e-3f) << "drawn a metre on after a second";
}

}  // namespace
}  // namespace bp::test
