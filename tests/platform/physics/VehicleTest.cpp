/*
 * Drives a four-wheeled car on a flat road through its throttle, steering and brake, and checks
 * where it goes and how fast. The fixture builds road, body, collider and controller. The driving
 * tests first let the car settle, then set a control, run enough steps for it to take effect and
 * read speed and position. Controls stay as set until changed, so each phase has to clear what the
 * one before it left on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/VehicleController.h"

namespace bp::test {
namespace {

// The car drives only as told: these tests set throttle, steering and brake
// directly, as the player's driver or a traffic script would.
struct Vehicles : PhysicsFixture, ::testing::Test {
    Object* car = nullptr;
    VehicleController* vc = nullptr;
    Object* frontLeft = nullptr;
    Vehicles() {
        // Much larger than ground(), so long runs do not end at an edge. Its top is at y = 0 too.
        box("Road", Vec3(0.f, -0.5f, 0.f), Vec3(400.f, 1.f, 400.f));
        car = &box("Car", Vec3(0.f, 1.f, 0.f), Vec3(1.8f, 0.6f, 4.f));
        body(*car).mass = 800.f;
        frontLeft = &scene().createObject("WheelFL");
        vc = &car->addComponent<VehicleController>();
        // Front wheels have positive z and left ones negative x, so wheel 0 is the front left. The
        // object list is shorter than this one: only that first wheel has an object to move.
        vc->wheelPositions = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        vc->wheelObjects = {Ref<Object>(frontLeft)};
        vc->motorForce = 1500.f;
    }
};

TEST_F(Vehicles, ThrottleDrivesSteeringTurnsAndTheBrakeStops) {
    steps(50);  // settles on its springs
    EXPECT_EQ(vc->wheelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(vc->wheelOnGround(i)) << i;
    EXPECT_NEAR(car->transform().position().x, 0.f, 0.01f);
    EXPECT_NEAR(vc->speed(), 0.f, 0.05f) << "no throttle, no motion";
    // Taken after settling, so the drop onto the springs does not count as driving.
    const float z0 = car->transform().position().z;

    vc->setThrottle(1.f);
    steps(150);
    EXPECT_GT(vc->speed(), 3.f);
    EXPECT_GT(car->transform().position().z, z0 + 5.f);
    EXPECT_NEAR(car->transform().position().x, 0.f, 0.1f) << "straight ahead";
    EXPECT_NEAR(frontLeft->transform().position().z, car->transform().position().z + 1.3f, 0.2f)
        << "the wheel object rides with the car";

    vc->setSteering(1.f);
    steps(100);
    EXPECT_GT(car->transform().position().x, 1.f) << "full right lock bends the car to +X";

    vc->setSteering(0.f);
    vc->setThrottle(0.f);
    vc->setBrake(1.f);
    const float before = vc->speed();
    // 20 steps are 0.4 s, enough to show slowing. The 300 after them give 6 s to come to a full
    // stop.
    steps(20);
    EXPECT_LT(vc->speed(), before);
    steps(300);
    EXPECT_NEAR(vc->speed(), 0.f, 0.05f) << "held on the brake it stops and stays";

    vc->setBrake(0.f);
    vc->setThrottle(-1.f);
    steps(100);
    // Speed has a sign: below zero means the car rolls backwards.
    EXPECT_LT(vc->speed(), -1.f) << "negative throttle drives backwards";
}

TEST_F(Vehicles, TheMotorGivesNothingPastMaxSpeed) {
    vc->maxSpeed = 4.f;
    steps(50);
    // The limit holds in both directions, so the size of the speed is compared. Braking between
    // the runs lets the reverse one start from rest, and the brake is released so it does not work
    // against the motor.
    for (float throttle : {1.f, -1.f}) {
        SCOPED_TRACE(throttle);
        vc->setThrottle(throttle);
        steps(400);
        EXPECT_NEAR(std::abs(vc->speed()), 4.f, 0.5f);
        vc->setThrottle(0.f);
        vc->setBrake(1.f);
        steps(300);
        vc->setBrake(0.f);
    }
}

TEST_F(Vehicles, ControlsAreHeldWithinTheirRanges) {
    struct Case {
        float set, throttle, steering, brake;
    };
    // One value goes to all three controls. Throttle and steering are held to -1..1 and the brake
    // to 0..1, so -3 becomes -1, -1 and 0.
    const Case cases[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {2.f, 1.f, 1.f, 1.f}, {-3.f, -1.f, -1.f, 0.f}, {-0.25f, -0.25f, -0.25f, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        vc->setThrottle(c.set);
        vc->setSteering(c.set);
        vc->setBrake(c.set);
        EXPECT_FLOAT_EQ(vc->throttle(), c.throttle);
        EXPECT_FLOAT_EQ(vc->steering(), c.steering);
        EXPECT_FLOAT_EQ(vc->brake(), c.brake);
    }
    steps(3);
    EXPECT_FLOAT_EQ(vc->steering(), -0.25f) << "nothing on the car changes what it was told";
}

}  // namespace
}  // namespace bp::test
