// The shop's orbit camera: drags spin and tilt it, the spin coasts and dies
// away on scaled time, the pitch keeps to its limits and the yaw has none.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/OrbitCam.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Input.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/RenderTypes.h"

namespace bp::test {
namespace {

// The tests steer the camera with scripted pointer and look-axis values, step frames and read its
// yaw, pitch and spin back through the registry. The spin lives on between frames: a drag adds to
// it, the whole of it is then added to the yaw, and last it shrinks by the scaled frame time. The
// expected figures depend on that order.
constexpr float kFrameSec = 1.f / 60.f;

struct Orbit {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* target = nullptr;
    Object* camObj = nullptr;
    OrbitCam* cam = nullptr;

    // The root stays inactive while the parts are put together, so the placement, the optional
    // body and the target are all set before the camera is activated.
    explicit Orbit(Vec3 startEuler = Vec3(20.f, 30.f, 0.f), bool withTarget = true, bool body = false) {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        Scene& s = engine->scene();
        Object& root = s.createObject("Root");
        root.setActive(false);
        target = &s.createObject("Spot", &root);
        target->transform().setLocalPosition(Vec3(2.f, 1.f, 3.f));
        camObj = &s.createObject("ShopCamera", &root);
        camObj->transform().setLocalPosition(Vec3(0.f, 4.f, -6.f));
        camObj->transform().setLocalEulerAngles(startEuler);
        if (body) camObj->addComponent<RigidBody>();
        cam = &camObj->addComponent<OrbitCam>();
        if (withTarget) cam->target = target;
        root.setActive(true);
    }
    // Reads a field by its registered name and narrows the number to float. The name must be one
    // registered for OrbitCam, since the lookup's result is used directly.
    float field(const char* name) { return static_cast<float>(registry.of<OrbitCam>()->field(name)->get(*cam).asNumber()); }
    float yaw() { return field("rotationYAxis"); }
    float pitch() { return field("rotationXAxis"); }
    float spin() { return field("velocityX"); }
    // A drag: the pointer held and the look axes at these values.
    void drag(float x, float y) {
        engine->input().setButton(InputSource::Script, "Pointer", true);
        engine->input().setAxis(InputSource::Script, "Mouse X", x);
        engine->input().setAxis(InputSource::Script, "Mouse Y", y);
    }
    // Clears the axes along with the button, because scripted values persist and would feed the
    // next drag.
    void lift() {
        engine->input().setButton(InputSource::Script, "Pointer", false);
        engine->input().setAxis(InputSource::Script, "Mouse X", 0.f);
        engine->input().setAxis(InputSource::Script, "Mouse Y", 0.f);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
};

TEST(OrbitCam, StartsFromItsPlacementAndCirclesTheTargetAtItsDistance) {
    Orbit o(Vec3(20.f, 30.f, 0.f), true, true);
    o.frames(1);
    EXPECT_NEAR(o.yaw(), 30.f, 1e-3f);
    EXPECT_NEAR(o.pitch(), 20.f, 1e-3f);
    EXPECT_TRUE(o.camObj->getComponent<RigidBody>()->freezeRotation);
    const Vec3 cam = o.camObj->transform().position();
    // The camera was placed about 9.7 from the target, so the 5 comes from its own distance
    // setting; the placement supplies only the starting angles.
    EXPECT_NEAR(glm::distance(cam, o.target->transform().position()), 5.f, 1e-4f);
    // It looks along its own forward straight at the target, with no roll.
    const Vec3 toTarget = glm::normalize(o.target->transform().position() - cam);
    EXPECT_NEAR(glm::dot(o.camObj->transform().forward(), toTarget), 1.f, 1e-5f);
    EXPECT_NEAR(o.camObj->transform().eulerAngles().z, 0.f, 1e-3f);
    EXPECT_GT(cam.y, o.target->transform().position().y) << "a positive pitch looks down on it";
}

TEST(OrbitCam, DragsSpinAndTiltThePitchStopsAtItsLimits) {
    Orbit o;
    o.frames(1);
    // Right raises the yaw; up lowers the pitch, towards the target's height.
    o.drag(1.f, 0.f);
    o.frames(1);
    // One frame adds 120 x 0.02 = 2.4 and then keeps 58/60 of it, leaving 2.32.
    EXPECT_NEAR(o.spin(), 120.f * 0.02f * (1.f - 2.f / 60.f), 1e-4f);
    EXPECT_GT(o.yaw(), 30.f);
    o.lift();
    o.drag(0.f, 1.f);
    o.frames(1);
    EXPECT_LT(o.pitch(), 20.f);

    o.drag(0.f, 1.f);
    // Two seconds are enough to run into the limit, and the exact comparison shows that the pitch
    // rests on it.
    o.frames(120);
    EXPECT_FLOAT_EQ(o.pitch(), -20.f);
    o.drag(0.f, -1.f);
    o.frames(120);
    EXPECT_FLOAT_EQ(o.pitch(), 80.f);
    // The yaw runs on without bound.
    o.drag(3.f, 0.f);
    o.frames(300);
    // A value above 360 shows that the stored yaw is not wrapped to a single turn.
    EXPECT_GT(o.yaw(), 400.f);
}

TEST(OrbitCam, TheSpinCoastsAndDiesAwayAfterTheFingerLifts) {
    Orbit o;
    o.frames(1);
    o.drag(1.f, 0.f);
    o.frames(10);
    o.lift();
    // One frame passes before the spin is sampled, so the ratio below compares two frames that are
    // both free of the drag.
    o.frames(1);
    const float v0 = o.spin();
    ASSERT_GT(v0, 0.f);
    const float yaw0 = o.yaw();
    o.frames(1);
    // Each frame keeps 1 - dt * smoothTime of the spin: about 96.7 % at 60 frames and 2.
    EXPECT_NEAR(o.spin() / v0, 1.f - 2.f / 60.f, 1e-5f);
    EXPECT_NEAR(o.yaw() - yaw0, v0, 1e-4f) << "the whole spin is applied every frame";
    // After 600 frames only about 1.5 billionths of the spin is left, since 58/60 is applied 600
    // times over.
    o.frames(600);
    EXPECT_LT(o.spin(), 1e-6f);
    const float stopped = o.yaw();
    o.frames(10);
    EXPECT_NEAR(o.yaw(), stopped, 1e-4f);

    // Held still, it coasts just the same.
    o.drag(1.f, 0.f);
    o.frames(5);
    o.drag(0.f, 0.f);
    const float held = o.spin();
    o.frames(1);
    EXPECT_NEAR(o.spin() / held, 1.f - 2.f / 60.f, 1e-5f);
}

TEST(OrbitCam, PausedTimeKeepsTheSpinAndADragStillAdds) {
    Orbit o;
    o.frames(1);
    o.drag(1.f, 0.f);
    o.frames(3);
    o.lift();
    o.engine->setTimeScale(0.f);
    o.frames(1);
    const float v = o.spin();
    const float yaw = o.yaw();
    // With a frame time of zero the decay factor is 1, so the spin stays at v; the yaw still gains
    // all of it on each of the ten frames.
    o.frames(10);
    EXPECT_FLOAT_EQ(o.spin(), v);
    EXPECT_NEAR(o.yaw() - yaw, 10.f * v, 1e-3f);
    o.drag(1.f, 0.f);
    o.frames(1);
    // The drag's share does not depend on frame time either: a paused frame adds the full 2.4 and
    // nothing decays.
    EXPECT_NEAR(o.spin(), v + 120.f * 0.02f, 1e-4f);
}

TEST(OrbitCam, PlacedJustAboveTheHorizonItSnapsToTheTopPitch) {
    Orbit o(Vec3(-10.f, 0.f, 0.f));
    o.frames(1);
    EXPECT_FLOAT_EQ(o.pitch(), 80.f) << "Euler x reads 350, which the clamp takes as 80";
    // Values beyond a full turn are brought back by 360 before the limits apply: -370 becomes -10
    // and 400 becomes 40. 350 is within a turn, so it is not read as -10 and ends at the upper
    // limit.
    EXPECT_FLOAT_EQ(OrbitCam::ClampAngle(-370.f, -20.f, 80.f), -10.f);
    EXPECT_FLOAT_EQ(OrbitCam::ClampAngle(400.f, -20.f, 80.f), 40.f);
    EXPECT_FLOAT_EQ(OrbitCam::ClampAngle(350.f, -20.f, 80.f), 80.f);
}

TEST(OrbitCam, WithoutATargetItNeitherMovesNorReadsInput) {
    Orbit o(Vec3(20.f, 30.f, 0.f), false);
    const Vec3 before = o.camObj->transform().position();
    o.drag(1.f, 1.f);
    o.frames(30);
    EXPECT_EQ(o.camObj->transform().position(), before);
    // A spin of zero shows that the drag was not stored up for a target assigned later.
    EXPECT_FLOAT_EQ(o.spin(), 0.f);
}

}  // namespace
}  // namespace bp::test
