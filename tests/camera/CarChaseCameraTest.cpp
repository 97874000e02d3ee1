// The chase camera of a driven car: it takes the view from the hero's orbit camera
// while its car is active, settles behind and above the car's heading as the car
// turns, and gives the view back when the car is switched off.
#include <memory>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/CarChaseCamera.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "camera/ViewClearance.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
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
    Camera* view = nullptr;

    ChaseFixture() {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        engine->addSystem(std::make_unique<PhysicsWorld>());
        Scene& s = engine->scene();
        hero = &s.createObject("Hero");
        hero->transform().setPosition(Vec3(-20.f, 0.f, 0.f));
        car = &s.createObject("Car");
        car->transform().setPosition(Vec3(0.f, 0.f, 0.f));
        car->setActive(false);
        camObj = &s.createObject("MainCamera");
        view = &camObj->addComponent<Camera>();
        view->nearClip = 0.3f;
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

// Backed up to a wall, turning a corner or under a low roof, the view stays in front
// of what is in the way with the car in sight, every frame; the near plane stops
// short of the walls and of the car; and the orbit camera's near plane is its own
// again after the drive.
TEST(CarChaseCamera, StaysInFrontOfWallsBehindAndBesideTheCar) {
    struct Case {
        const char* what;
        Vec3 at, size;
        float turn;  // degrees the car turns after a second, the camera swinging round after it
    };
    const Case cases[] = {
        {"a wall a metre behind the boot", Vec3(0.f, 5.f, -2.45f - 1.f - 0.5f), Vec3(30.f, 10.f, 1.f), 0.f},
        {"round the corner of a block", Vec3(-1.5f - 10.f, 10.f, -2.5f - 10.f), Vec3(20.f, 20.f, 20.f), 90.f},
        {"an arcade roof over the road", Vec3(0.f, 2.4f + 0.25f, -6.f), Vec3(12.f, 0.5f, 8.f), 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChaseFixture f;
        auto& body = f.car->addComponent<BoxCollider>();
        body.setSize(Vec3(1.9f, 0.75f, 4.9f));
        body.setCenter(Vec3(0.f, 0.82f, 0.f));
        Object& wall = f.engine->scene().createObject("Wall");
        wall.transform().setPosition(c.at);
        wall.addComponent<BoxCollider>().setSize(c.size);
        f.car->setActive(true);
        f.run(1.f);
        ASSERT_TRUE(f.chase->following());
        f.car->transform().setEulerAngles(Vec3(0.f, c.turn, 0.f));
        PhysicsWorld& world = *f.engine->system<PhysicsWorld>();
        QueryOptions q;
        q.includeTriggers = false;
        q.ignore = f.car;
        std::vector<Collider*> in;
        const Quat turned = f.car->transform().rotation();
        const ViewClearance::Body car{turned * Vec3(0.f, 0.82f, -1.5f), turned * Vec3(0.f, 0.82f, 1.5f), 0.95f};
        const Vec3 roof = f.car->transform().position() + Vec3(0.f, 1.2f, 0.f);
        int wrong = 0;
        for (int i = 0; i < 120; ++i) {
            f.run(kFrameSec);
            const Vec3 eye = f.camera();
            const float reach = nearPlaneReach(f.view->nearValue(), f.view->fovValue(), viewAspect(*f.view, *f.engine));
            RaycastHit hit;
            const bool fault = world.overlapSphere(eye, reach, in, q) > 0 ||
                               world.raycast(eye, roof - eye, glm::length(roof - eye), hit, q) ||
                               car.gap(eye) <= f.view->nearValue();
            wrong += fault ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "frames with the near plane in the wall, the car hidden or cut";
        f.car->setActive(false);
        f.run(0.1f);
        EXPECT_NEAR(f.view->nearClip, nearPlaneWithin(kViewBallRadius, f.view->fovValue(), viewAspect(*f.view, *f.engine)),
                    1e-4f);
    }
}

}  // namespace
}  // namespace bp::test
