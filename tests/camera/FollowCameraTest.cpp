// The hero follow camera: turning by the look axes within the pitch limits, the
// clear-view search against walls (and not triggers), and the field-of-view easing.
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"

namespace bp::test {
namespace {

constexpr float kFrameSec = 1.f / 60.f;

// A hero capsule at the origin facing +z, a camera following it and, when asked,
// a full-height slab across the line of sight at `blockerZ`.
struct CameraFixture {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* hero = nullptr;
    Object* camObj = nullptr;
    Camera* camera = nullptr;
    ThirdPersonOrbitCamBasic* follow = nullptr;

    enum class Blocker { None, Wall, Trigger };

    explicit CameraFixture(Blocker blocker = Blocker::None, float blockerZ = 0.f) {
        registerPhysicsTypes(registry);
        registerRenderTypes(registry);
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        engine->addSystem(std::make_unique<PhysicsWorld>());
        Scene& s = engine->scene();
        Object& root = s.createObject("Root");
        root.setActive(false);
        hero = &s.createObject("Hero", &root);
        auto& capsule = hero->addComponent<CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        capsule.center = Vec3(0.f, 0.9f, 0.f);
        if (blocker != Blocker::None) {
            Object& slab = s.createObject("Slab", &root);
            slab.transform().setLocalPosition(Vec3(0.f, 2.5f, blockerZ));
            auto& box = slab.addComponent<BoxCollider>();
            box.size = Vec3(10.f, 5.f, 0.1f);
            box.isTrigger = blocker == Blocker::Trigger;
        }
        camObj = &s.createObject("MainCamera", &root);
        camera = &camObj->addComponent<Camera>();
        follow = &camObj->addComponent<ThirdPersonOrbitCamBasic>();
        follow->player = hero;
        root.setActive(true);
    }

    Input& input() { return engine->input(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
};

TEST(FollowCamera, CreationPlacesTheCameraAtTheDefaultOffsets) {
    CameraFixture f;
    const Vec3 p = f.camObj->transform().position();
    EXPECT_NEAR(p.x, 0.4f, 1e-5f);
    EXPECT_NEAR(p.y, 1.5f, 1e-5f);
    EXPECT_NEAR(p.z, -2.0f, 1e-5f);
    const Value mag = f.registry.find("ThirdPersonOrbitCamBasic")->field("relCameraPosMag")->get(*f.follow);
    EXPECT_NEAR(mag.asNumber(), std::sqrt(0.16 + 2.25 + 4.0) - 0.5, 1e-5);
}

TEST(FollowCamera, LookAxesTurnAtMostSixDegreesPerFrameWithinThePitchLimits) {
    CameraFixture f;
    f.input().setAxis(InputSource::Script, "Mouse X", 3.f);  // beyond full deflection
    f.input().setAxis(InputSource::Script, "Mouse Y", 1.f);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.follow->GetH(), 6.f);
    EXPECT_FLOAT_EQ(f.follow->angleVValue(), 6.f);
    f.frames(20);
    EXPECT_FLOAT_EQ(f.follow->GetH(), 126.f);
    EXPECT_FLOAT_EQ(f.follow->angleVValue(), 30.f);  // the default upper limit

    // Flight raises the limit; released sticks keep the angles.
    f.follow->SetMaxVerticalAngle(60.f);
    f.frames(10);
    EXPECT_FLOAT_EQ(f.follow->angleVValue(), 60.f);
    f.input().setAxis(InputSource::Script, "Mouse X", 0.f);
    f.input().setAxis(InputSource::Script, "Mouse Y", 0.f);
    f.frames(5);
    EXPECT_FLOAT_EQ(f.follow->GetH(), 186.f);
    EXPECT_FLOAT_EQ(f.follow->angleVValue(), 60.f);

    f.input().setAxis(InputSource::Script, "Mouse Y", -1.f);
    f.frames(40);
    EXPECT_FLOAT_EQ(f.follow->angleVValue(), -60.f);
}

struct ClearViewCase {
    const char* name;
    CameraFixture::Blocker blocker;
    float blockerZ;
    float expectedZ;  // the camera offset's z the search settles on
};
void PrintTo(const ClearViewCase& c, std::ostream* os) { *os << c.name; }

class ClearView : public ::testing::TestWithParam<ClearViewCase> {};

TEST_P(ClearView, WallsPullTheCameraInByHalfMetresAndTriggersDoNot) {
    const ClearViewCase& c = GetParam();
    CameraFixture f(c.blocker, c.blockerZ);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.follow->clearViewOffset().z, c.expectedZ);
    EXPECT_FLOAT_EQ(f.follow->clearViewOffset().x, 0.4f);
    EXPECT_FLOAT_EQ(f.follow->clearViewOffset().y, 0.5f);
    // The eased offset follows at smooth x dt per frame and the camera ends there.
    f.frames(240);
    EXPECT_NEAR(f.follow->smoothCamOffsetValue().z, c.expectedZ, 1e-3f);
    EXPECT_NEAR(f.camObj->transform().position().z, c.expectedZ, 1e-3f);
    // The target the behaviours set is left alone; only the offset in use moves.
    EXPECT_FLOAT_EQ(f.follow->targetCamOffsetValue().z, -2.f);
}

INSTANTIATE_TEST_SUITE_P(
    FollowCamera, ClearView,
    ::testing::Values(ClearViewCase{"NothingInTheWay", CameraFixture::Blocker::None, 0.f, -2.0f},
                      ClearViewCase{"WallJustBehindTheRestPosition", CameraFixture::Blocker::Wall, -1.75f, -1.5f},
                      ClearViewCase{"WallMidway", CameraFixture::Blocker::Wall, -1.25f, -1.0f},
                      ClearViewCase{"WallCloseBehindTheHero", CameraFixture::Blocker::Wall, -0.75f, -0.5f},
                      ClearViewCase{"WallAgainstTheHero", CameraFixture::Blocker::Wall, -0.25f, 0.0f},
                      ClearViewCase{"TriggerMidway", CameraFixture::Blocker::Trigger, -1.25f, -2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FollowCamera, SearchStopsAtZeroWhateverTheResult) {
    // A box around the whole pivot blocks every sight line, the z = 0 one too.
    CameraFixture f;
    Object& box = f.engine->scene().createObject("Crate");
    box.transform().setLocalPosition(Vec3(0.f, 1.5f, -1.f));
    box.addComponent<BoxCollider>().size = Vec3(0.6f, 0.6f, 4.f);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.follow->clearViewOffset().z, 0.f);
}

TEST(FollowCamera, FieldOfViewEasesToTheTargetAndBackAtOneFrameDurationPerFrame) {
    CameraFixture f;
    ASSERT_FLOAT_EQ(f.camera->fieldOfView, 60.f);
    f.follow->SetFOV(100.f);
    f.frames(1);
    EXPECT_NEAR(f.camera->fieldOfView, 60.f + 40.f * kFrameSec, 1e-4f);
    f.frames(600);
    EXPECT_NEAR(f.camera->fieldOfView, 100.f, 0.01f);

    f.follow->ResetFOV();
    EXPECT_FLOAT_EQ(f.follow->targetFOVValue(), 60.f);
    float before = f.camera->fieldOfView;
    for (int i = 0; i < 30; ++i) {
        f.frames(1);
        const float expected = before + (60.f - before) * kFrameSec;
        ASSERT_NEAR(f.camera->fieldOfView, expected, 1e-3f) << "frame " << i;
        before = f.camera->fieldOfView;
    }
    EXPECT_GT(f.camera->fieldOfView, 80.f);  // gradual: half a second covers about a quarter of the way
    f.frames(600);
    EXPECT_NEAR(f.camera->fieldOfView, 60.f, 0.01f);

    // A paused game does not ease.
    f.follow->SetFOV(90.f);
    f.engine->setTimeScale(0.f);
    f.frames(30);
    EXPECT_NEAR(f.camera->fieldOfView, 60.f, 0.01f);
}

TEST(FollowCamera, WithoutAHeroTheCameraStaysPut) {
    CameraFixture f;
    f.follow->player = nullptr;
    const Vec3 before = f.camObj->transform().position();
    f.input().setAxis(InputSource::Script, "Mouse X", 1.f);
    f.frames(10);
    EXPECT_EQ(f.camObj->transform().position(), before);
    EXPECT_FLOAT_EQ(f.follow->GetH(), 0.f);
}

TEST(FollowCamera, AHeroAssignedAfterCreationIsPickedUpOnTheFirstFrame) {
    CameraFixture f;
    Object& cam2 = f.engine->scene().createObject("LateCamera");
    cam2.addComponent<Camera>();
    auto& late = cam2.addComponent<ThirdPersonOrbitCamBasic>();
    f.hero->transform().setPosition(Vec3(5.f, 0.f, 5.f));
    late.player = f.hero;
    f.frames(1);
    const Vec3 p = cam2.transform().position();
    EXPECT_NEAR(p.x, 5.4f, 1e-3f);
    EXPECT_NEAR(p.y, 1.5f, 1e-3f);
    EXPECT_NEAR(p.z, 3.f, 1e-3f);
}

// Level set-up turns the hero to his start marker after the camera exists; the camera
// looks his way on its first frame and again each time it comes back on (the end of a
// cut-scene), while a turn by the look axes in between is its own.
TEST(FollowCamera, EachTimeItComesOnItLooksTheWayTheHeroFaces) {
    CameraFixture f;
    f.hero->transform().setEulerAngles(Vec3(0.f, 180.f, 0.f));
    f.frames(1);
    EXPECT_NEAR(f.follow->GetH(), 180.f, 1e-3f);
    EXPECT_GT(f.camObj->transform().position().z, 1.f);  // behind him, to the north

    f.input().setAxis(InputSource::Script, "Mouse X", 1.f);
    f.frames(5);
    f.input().setAxis(InputSource::Script, "Mouse X", 0.f);
    EXPECT_NEAR(f.follow->GetH(), 210.f, 1e-3f);

    f.camObj->setActive(false);
    f.hero->transform().setEulerAngles(Vec3(0.f, 90.f, 0.f));
    f.frames(3);
    f.camObj->setActive(true);
    f.frames(1);
    EXPECT_NEAR(f.follow->GetH(), 90.f, 1e-3f);
}

TEST(FollowCamera, FollowsTheHeroWhereHeIsDrawnSoBothMoveEvenlyAtSixtyFrames) {
    CameraFixture f;
    auto& body = f.hero->addComponent<RigidBody>();
    body.useGravity = false;
    body.freezeRotation = true;
    body.setVelocity(Vec3(0.f, 0.f, 6.f));
    f.frames(120);  // the offsets have settled
    Vec3 lastCam = f.camObj->transform().position();
    Vec3 lastHero = f.hero->transform().drawnPosition();
    const Vec3 offset = lastCam - lastHero;
    for (int i = 0; i < 60; ++i) {
        f.frames(1);
        const Vec3 cam = f.camObj->transform().position();
        const Vec3 hero = f.hero->transform().drawnPosition();
        // The simulated hero stands still in every sixth frame; the camera does not.
        EXPECT_NEAR(cam.z - lastCam.z, 6.f * kFrameSec, 1e-3f) << "frame " << i;
        EXPECT_NEAR(glm::length(cam - hero - offset), 0.f, 1e-3f) << "frame " << i;
        lastCam = cam;
        lastHero = hero;
    }
}

}  // namespace
}  // namespace bp::test
