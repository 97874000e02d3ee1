// The chase camera of a driven car: it takes the view from the hero's orbit camera
// while its car is active, settles behind and above the car's heading as the car
// turns, and gives the view back when the car is switched off.
#include <memory>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/CarChaseCamera.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"

namespace bp::test {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

struct ChaseFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* hero = nullptr;
    Object* car = nullptr;
    ThirdPersonOrbitCamBasic* orbit = nullptr;
    CarChaseCamera* chase = nullptr;
    Object* camObj = nullptr;

    ChaseFixture() {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        Scene& s = engine->scene();
        hero = &s.createObject("Hero");
        hero->transform().setPosition(Vec3(-20.f, 0.f, 0.f));
        car = &s.createObject("Car");
        car->transform().setPosition(Vec3(0.f, 0.f, 0.f));
        car->setActive(false);
        camObj = &s.createObject("MainCamera");
        orbit = &camObj->addComponent<ThirdPersonOrbitCamBasic>();
        orbit->player = hero;
        chase = &camObj->addComponent<CarChaseCamera>();
        chase->target = car;
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrameSec + 0.5f); ++i) engine->runFrame(kFrameSec);
    }
    Vec3 camera() const { return camObj->transform().position(); }
};

TEST(CarChaseCamera, TakesTheViewWhileItsCarIsActiveAndGivesItBack) {
    ChaseFixture f;
    f.run(0.5f);
    EXPECT_TRUE(f.orbit->enabled());
    EXPECT_FALSE(f.chase->following());
    EXPECT_LT(glm::length(f.camera() - f.hero->transform().position()), 4.f);

    f.car->setActive(true);
    f.run(0.1f);
    EXPECT_FALSE(f.orbit->enabled());
    EXPECT_TRUE(f.chase->following());
    // Behind the car (it faces +z) at the set distance and height, looking forwards.
    EXPECT_NEAR(f.camera().z, -f.chase->distance, 0.01f);
    EXPECT_NEAR(f.camera().y, f.chase->height, 0.01f);
    EXPECT_GT(f.camObj->transform().forward().z, 0.9f);

    f.car->setActive(false);
    f.run(0.5f);
    EXPECT_TRUE(f.orbit->enabled());
    EXPECT_FALSE(f.chase->following());
    EXPECT_LT(glm::length(f.camera() - f.hero->transform().position()), 4.f);
}

TEST(CarChaseCamera, EasesRoundBehindACarThatTurnsAtAnyHeading) {
    ChaseFixture f;
    f.car->setActive(true);
    f.run(0.1f);
    // A quarter turn to the right: the car now faces +x, so its tail is towards -x.
    f.car->transform().setEulerAngles(Vec3(0.f, 90.f, 0.f));
    f.run(0.05f);
    EXPECT_GT(f.camera().z, -f.chase->distance + 0.1f);  // on its way, not there at once
    EXPECT_LT(f.camera().x, -0.1f);
    f.run(2.f);
    EXPECT_NEAR(f.camera().x, -f.chase->distance, 0.05f);
    EXPECT_NEAR(f.camera().z, 0.f, 0.05f);
    EXPECT_GT(f.camObj->transform().forward().x, 0.9f);
}

}  // namespace
}  // namespace bp::test
