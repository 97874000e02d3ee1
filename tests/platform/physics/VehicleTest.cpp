#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/Input.h"
#include "platform/physics/VehicleController.h"

namespace bp::test {
namespace {

struct Vehicles : PhysicsFixture, ::testing::Test {
    Object* car = nullptr;
    VehicleController* vc = nullptr;
    Object* frontLeft = nullptr;
    Vehicles() {
        box("Road", Vec3(0.f, -0.5f, 0.f), Vec3(400.f, 1.f, 400.f));
        car = &box("Car", Vec3(0.f, 1.f, 0.f), Vec3(1.8f, 0.6f, 4.f));
        car->setTag("playerCar");
        body(*car).mass = 800.f;
        frontLeft = &scene().createObject("WheelFL");
        vc = &car->addComponent<VehicleController>();
        vc->wheelPositions = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        vc->wheelObjects = {Ref<Object>(frontLeft)};
        vc->motorForce = 1500.f;
    }
    Input& input() { return engine->input(); }
};

TEST_F(Vehicles, ThrottleDrivesTheCarForwardAndSteeringTurnsIt) {
    steps(50);  // settles on its springs
    EXPECT_EQ(vc->wheelCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(vc->wheelOnGround(i)) << i;
    EXPECT_NEAR(car->transform().position().x, 0.f, 0.01f);
    const float z0 = car->transform().position().z;

    input().setAxis(InputSource::Script, "Vertical", 1.f);
    steps(150);
    EXPECT_GT(vc->speed(), 3.f);
    EXPECT_GT(car->transform().position().z, z0 + 5.f);
    EXPECT_NEAR(car->transform().position().x, 0.f, 0.1f) << "straight ahead";
    EXPECT_NEAR(frontLeft->transform().position().z, car->transform().position().z + 1.3f, 0.2f)
        << "the wheel object rides with the car";

    // Button steering swings the wheels over and the car bends to the right (+X).
    input().setButton(InputSource::Script, "Right", true);
    steps(1);
    EXPECT_GT(vc->steering(), 0.f);
    EXPECT_LT(vc->steering(), 1.f) << "eases at steerSpeed";
    steps(100);
    EXPECT_FLOAT_EQ(vc->steering(), 1.f);
    EXPECT_GT(car->transform().position().x, 1.f);

    // Pulling back brakes first.
    input().setButton(InputSource::Script, "Right", false);
    input().setAxis(InputSource::Script, "Vertical", -1.f);
    const float before = vc->speed();
    steps(20);
    EXPECT_LT(vc->speed(), before);
    EXPECT_FLOAT_EQ(vc->throttle(), -1.f);
}

TEST_F(Vehicles, SteeringByWheelAndByTilt) {
    vc->controlType = 2;
    input().setAxis(InputSource::Script, "Horizontal", -0.5f);
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), -0.5f) << "a steering wheel sets the angle directly";
    vc->controlType = 3;
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), -0.5f) << "no accelerometer: the axis stands in";
    input().setAcceleration(Vec3(0.25f, -1.f, 0.f));
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), 0.5f) << "a quarter g of tilt is half lock";
}

}  // namespace
}  // namespace bp::test
