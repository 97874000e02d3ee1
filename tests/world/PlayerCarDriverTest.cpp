/*
 * Drives a physics car on a flat road with scripted input and reads back the steering, throttle
 * and brake that reach its VehicleController. The tests share one pattern: set an axis or button,
 * advance the physics with steps, then check the controller or the car's position. Input stays as
 * set until a test changes it, so later checks in a test build on the earlier ones. The last test
 * instead builds a second car from JSON and checks the driver's fields.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Input.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/VehicleController.h"
#include "world/PlayerCarDriver.h"
#include "world/WorldTypes.h"

namespace bp::test {
namespace {

// PhysicsFixture is constructed before this constructor's body runs, so the scene and registry can
// be used there. GoogleTest makes a new fixture for each test, so no speed, input or controlType
// carries over.
struct PlayerCar : PhysicsFixture, ::testing::Test {
    Object* car = nullptr;
    VehicleController* vc = nullptr;
    PlayerCarDriver* driver = nullptr;
    Object* frontLeft = nullptr;
    PlayerCar() {
        registerWorldTypes(registry);
        box("Road", Vec3(0.f, -0.5f, 0.f), Vec3(400.f, 1.f, 400.f));
        car = &box("Car", Vec3(0.f, 1.f, 0.f), Vec3(1.8f, 0.6f, 4.f));
        car->setTag("playerCar");
        body(*car).mass = 800.f;
        frontLeft = &scene().createObject("WheelFL");
        vc = &car->addComponent<VehicleController>();
        // Front is +Z and right is +X, so the order is front left, front right, rear left, rear
        // right. The single entry in wheelObjects pairs with index 0, the front left wheel.
        vc->wheelPositions = {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
        vc->wheelObjects = {Ref<Object>(frontLeft)};
        vc->motorForce = 1500.f;
        driver = &car->addComponent<PlayerCarDriver>();
    }
    Input& input() { return engine->input(); }
};

TEST_F(PlayerCar, ThrottleDrivesTheCarForwardAndSteeringTurnsIt) {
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
    // The 1.3 is the front wheel's own z offset from the car.
    EXPECT_NEAR(frontLeft->transform().position().z, car->transform().position().z + 1.3f, 0.2f)
        << "the wheel object rides with the car";

    // Button steering swings the wheels over and the car bends to the right (+X).
    input().setButton(InputSource::Script, "Right", true);
    // A single step catches the steering on its way over, between 0 and 1.
    steps(1);
    EXPECT_GT(vc->steering(), 0.f);
    EXPECT_LT(vc->steering(), 1.f) << "eases at steerSpeed";
    steps(100);
    // The bound is well below 1 because the car is moving, and the lock the buttons reach narrows
    // with speed.
    EXPECT_GT(vc->steering(), 0.3f);
    EXPECT_GT(car->transform().position().x, 1.f);

    // Pulling back brakes first...
    input().setButton(InputSource::Script, "Right", false);
    input().setAxis(InputSource::Script, "Vertical", -1.f);
    const float before = vc->speed();
    // Few enough steps that the car is still rolling forwards, which is what keeps the throttle at
    // 0 below.
    steps(20);
    EXPECT_LT(vc->speed(), before);
    EXPECT_FLOAT_EQ(vc->throttle(), 0.f) << "no drive while it still rolls forwards";
    EXPECT_FLOAT_EQ(vc->brake(), 1.f);
    // ...then, once the car stands, reverses it.
    steps(400);
    EXPECT_LT(vc->speed(), -1.f);
    EXPECT_FLOAT_EQ(vc->throttle(), -1.f);
    EXPECT_FLOAT_EQ(vc->brake(), 0.f);
    // And forwards on the pedal brakes the reversing car while it drives on.
    input().setAxis(InputSource::Script, "Vertical", 1.f);
    // One step only, so the car is still reversing when throttle and brake are read. The two
    // directions differ: pulling back while rolling forwards gives brake 1 and throttle 0, while
    // this gives 1 for both.
    steps(1);
    EXPECT_FLOAT_EQ(vc->throttle(), 1.f);
    EXPECT_FLOAT_EQ(vc->brake(), 1.f);
}

// All-or-nothing keys: full lock turns a car round where it stands, and at speed the
// lock they reach narrows so a tap bends the car instead of spinning it.
TEST_F(PlayerCar, TheButtonsLockNarrowsAsTheCarGoesFaster) {
    steps(50);
    input().setButton(InputSource::Script, "Left", true);
    steps(20);
    EXPECT_FLOAT_EQ(vc->steering(), -1.f) << "full lock standing";
    input().setButton(InputSource::Script, "Left", false);
    steps(20);
    EXPECT_FLOAT_EQ(vc->steering(), 0.f);
    vc->maxSpeed = 40.f;
    input().setAxis(InputSource::Script, "Vertical", 1.f);
    while (vc->speed() < 18.f && engine->clock().now < 30.0) steps(1);
    // The loop above also ends when the clock reaches 30 s. Without this check, a car that never
    // got to 18 would have its steering judged at a speed where the lock is wider.
    ASSERT_GE(vc->speed(), 18.f);
    // The axis at full deflection stands in for the Left button here, and the same narrowing
    // applies to it.
    input().setAxis(InputSource::Script, "Horizontal", -1.f);
    steps(20);
    EXPECT_LT(vc->steering(), -0.25f) << "it still turns";
    EXPECT_GT(vc->steering(), -0.45f) << "but not at full lock";
    input().setAxis(InputSource::Script, "Horizontal", 0.f);
    steps(20);
    EXPECT_FLOAT_EQ(vc->steering(), 0.f);
}

TEST_F(PlayerCar, SteeringByWheelAndByTilt) {
    // Type 2 takes the axis value within one step, with none of the easing seen with the buttons.
    driver->controlType = 2;
    input().setAxis(InputSource::Script, "Horizontal", -0.5f);
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), -0.5f) << "a steering wheel sets the angle directly";
    driver->controlType = 3;
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), -0.5f) << "no accelerometer: the axis stands in";
    // The axis is still at -0.5, so a result of +0.5 shows that the tilt now overrides it.
    input().setAcceleration(Vec3(0.25f, -1.f, 0.f));
    steps(1);
    EXPECT_FLOAT_EQ(vc->steering(), 0.5f) << "a quarter g of tilt is half lock";
}

TEST_F(PlayerCar, ASceneFileSetsTheDriversFields) {
    const char* doc = R"({"objects": [
        {"name": "SceneCar", "tag": "playerCar", "components": [
          {"type": "RigidBody", "mass": 900}, {"type": "BoxCollider", "size": [2, 0.6, 4]},
          {"type": "VehicleController", "maxSteerAngle": 25},
          {"type": "PlayerCarDriver", "controlType": 3, "steerSpeed": 90, "tiltFullLock": 0.4}]}
      ]})";
    nlohmann::json j;
    std::string error;
    // ASSERT rather than EXPECT, since the build below needs a parsed document; the loader's error
    // text is printed on failure.
    ASSERT_TRUE(SceneLoader::parse(doc, "car.json", j, error)) << error;
    BuiltScene built;
    ASSERT_TRUE(engine->loader().build(scene(), j, "car.json", built, error)) << error;
    // The built roots are handed over to the scene before the lookup by name, and built.roots is
    // moved from afterwards.
    scene().attachRoots(std::move(built.roots));
    auto* d = scene().find("SceneCar")->getComponent<PlayerCarDriver>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->controlType, 3);
    EXPECT_EQ(d->steerSpeed, 90.f);
    EXPECT_FLOAT_EQ(d->tiltFullLock, 0.4f);
}

}  // namespace
}  // namespace bp::test
