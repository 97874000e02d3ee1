// The hero follow camera: turning by the look axes within the pitch limits, the
// clear-view search against walls (and not triggers), and the field-of-view easing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraTypes.h"
#include "camera/ThirdPersonOrbitCamBasic.h"
#include "camera/ViewClearance.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/core/Value.h"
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

    explicit CameraFixture(Blocker blocker = Blocker::None, float blockerZ = 0.f, float nearClip = 0.1f) {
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
        capsule.setRadius(0.3f);
        capsule.setHeight(1.8f);
        capsule.setCenter(Vec3(0.f, 0.9f, 0.f));
        if (blocker != Blocker::None) {
            Object& slab = s.createObject("Slab", &root);
            slab.transform().setLocalPosition(Vec3(0.f, 2.5f, blockerZ));
            auto& box = slab.addComponent<BoxCollider>();
            box.setSize(Vec3(10.f, 5.f, 0.1f));
            box.setTrigger(blocker == Blocker::Trigger);
        }
        camObj = &s.createObject("MainCamera", &root);
        camera = &camObj->addComponent<Camera>();
        camera->nearClip = nearClip;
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
    float cameraZ;    // where the camera ends: in front of the slab by the camera ball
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
    // The eased offset follows at smooth x dt per frame; the camera ends there, or
    // pulled in far enough that its ball (and near plane) stays out of the slab.
    f.frames(240);
    EXPECT_NEAR(f.follow->smoothCamOffsetValue().z, c.expectedZ, 1e-3f);
    EXPECT_NEAR(f.camObj->transform().position().z, c.cameraZ, 0.02f);
    // The target the behaviours set is left alone; only the offset in use moves.
    EXPECT_FLOAT_EQ(f.follow->targetCamOffsetValue().z, -2.f);
}

INSTANTIATE_TEST_SUITE_P(
    FollowCamera, ClearView,
    // The slab is 0.1 m thick; its near face is 0.05 m nearer than blockerZ, the
    // camera ball 0.25 m round and stopped 0.03 m short.
    ::testing::Values(ClearViewCase{"NothingInTheWay", CameraFixture::Blocker::None, 0.f, -2.0f, -2.0f},
                      ClearViewCase{"WallJustBehindTheRestPosition", CameraFixture::Blocker::Wall, -1.75f, -1.5f, -1.42f},
                      ClearViewCase{"WallMidway", CameraFixture::Blocker::Wall, -1.25f, -1.0f, -0.92f},
                      ClearViewCase{"WallCloseBehindTheHero", CameraFixture::Blocker::Wall, -0.75f, -0.5f, -0.42f},
                      // The hero stands in the slab: there is nowhere better than beside his head.
                      ClearViewCase{"WallAgainstTheHero", CameraFixture::Blocker::Wall, -0.25f, 0.0f, 0.0f},
                      ClearViewCase{"TriggerMidway", CameraFixture::Blocker::Trigger, -1.25f, -2.0f, -2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// What a player would see wrong with the view: the near plane inside a wall (the
// screen filled with it), the hero hidden, or his own body cut open.
std::string viewFaults(CameraFixture& f) {
    std::string out;
    PhysicsWorld& world = *f.engine->system<PhysicsWorld>();
    const Vec3 eye = f.camObj->transform().position();
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = f.hero;
    std::vector<Collider*> in;
    const float reach = nearPlaneReach(f.camera->nearValue(), f.camera->fovValue(), viewAspect(*f.camera, *f.engine));
    if (world.overlapSphere(eye, reach, in, q) > 0) out += "near plane in " + in.front()->object().name() + "; ";
    const Vec3 middle = f.hero->transform().position() + Vec3(0.f, 0.9f, 0.f);
    RaycastHit hit;
    if (world.raycast(eye, middle - eye, glm::length(middle - eye), hit, q)) out += "hero hidden by " + hit.object->name() + "; ";
    ViewClearance::Body body{middle - Vec3(0.f, 0.6f, 0.f), middle + Vec3(0.f, 0.6f, 0.f), 0.3f};
    if (body.gap(eye) < f.camera->nearValue()) out += "near plane cuts the hero; ";
    return out;
}

void setAngles(CameraFixture& f, float yaw, float pitch) {
    const TypeInfo* t = f.registry.find("ThirdPersonOrbitCamBasic");
    std::string error;
    t->field("angleH")->set(*f.follow, Value(yaw), error);
    t->field("angleV")->set(*f.follow, Value(pitch), error);
}

Object& addBox(CameraFixture& f, const char* name, const Vec3& at, const Vec3& size) {
    Object& o = f.engine->scene().createObject(name);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setSize(size);
    return o;
}

// Walls the sight lines miss or fall short of: a thick one the camera's rest spot lies
// inside (the rays start in it and see nothing), one along the shoulder, the hero's
// back on the glass and a corner. The camera is turned through a full circle at three
// pitches in each, and settles in front of every wall with the hero in sight.
TEST(FollowCamera, TheCameraBallStaysOutOfWallsTheSightLinesMiss) {
    struct Case {
        const char* what;
        std::vector<std::pair<Vec3, Vec3>> boxes;  // centre, size
    };
    const Case cases[] = {
        {"a tower 1.3 m behind", {{Vec3(0.f, 10.f, -1.3f - 5.f), Vec3(30.f, 20.f, 10.f)}}},
        {"a wall along the shoulder", {{Vec3(0.45f + 0.05f, 2.f, 0.f), Vec3(0.1f, 4.f, 10.f)}}},
        {"the back on the glass", {{Vec3(0.f, 10.f, -0.35f - 5.f), Vec3(30.f, 20.f, 10.f)}}},
        {"in a corner", {{Vec3(0.f, 10.f, -0.35f - 5.f), Vec3(30.f, 20.f, 10.f)},
                         {Vec3(0.35f + 5.f, 10.f, 0.f), Vec3(10.f, 20.f, 30.f)}}},
        {"under a low ceiling", {{Vec3(0.f, 2.3f + 0.5f, 0.f), Vec3(30.f, 1.f, 30.f)}}},
    };
    for (const Case& c : cases) {
        CameraFixture f;
        for (const auto& [at, size] : c.boxes) addBox(f, "Wall", at, size);
        f.frames(1);
        for (float pitch : {-40.f, 0.f, 25.f}) {
            for (int k = 0; k < 12; ++k) {
                const float yaw = 30.f * static_cast<float>(k);
                setAngles(f, yaw, pitch);
                f.frames(60);
                const std::string faults = viewFaults(f);
                EXPECT_EQ(faults, "") << c.what << ", yaw " << yaw << ", pitch " << pitch;
            }
        }
    }
}

// A wall that comes between pulls the camera in within the frame; once it is gone the
// camera eases back out instead of jumping.
TEST(FollowCamera, WallsPullTheCameraInAtOnceAndItEasesBackOut) {
    CameraFixture f;
    f.frames(60);
    ASSERT_NEAR(f.camObj->transform().position().z, -2.f, 1e-3f);
    Object& wall = addBox(f, "Wall", Vec3(0.f, 2.f, -1.f - 0.5f), Vec3(10.f, 4.f, 1.f));
    f.frames(1);
    EXPECT_GT(f.camObj->transform().position().z, -1.f + kViewBallRadius - 1e-3f);
    EXPECT_EQ(viewFaults(f), "");
    f.frames(60);
    const float pulledIn = f.camObj->transform().position().z;
    wall.setActive(false);
    float last = pulledIn;
    int stepsOut = 0;
    for (int i = 0; i < 120; ++i) {
        f.frames(1);
        const float z = f.camObj->transform().position().z;
        EXPECT_LE(z, last + 1e-4f) << "frame " << i;
        EXPECT_LT(last - z, 0.3f) << "a jump at frame " << i;
        if (z < last - 1e-4f) ++stepsOut;
        last = z;
    }
    EXPECT_NEAR(last, -2.f, 0.01f);
    EXPECT_GT(stepsOut, 10);
}

// The near plane fits inside the camera ball (the scene's value when that is nearer)
// at the field of view and screen shape of the moment, and comes in further when the
// camera is pressed up against the hero; the chase camera gets the scene's value back.
TEST(FollowCamera, TheNearPlaneFitsTheCameraBallAndStopsShortOfTheHero) {
    CameraFixture f(CameraFixture::Blocker::None, 0.f, 0.3f);
    CameraFixture g(CameraFixture::Blocker::None, 0.f, 0.1f);  // a near plane already inside the ball
    f.frames(2);
    g.frames(2);
    const float aspect = viewAspect(*f.camera, *f.engine);
    EXPECT_NEAR(f.camera->nearClip, nearPlaneWithin(kViewBallRadius, 60.f, aspect), 1e-4f);
    EXPECT_NEAR(nearPlaneReach(f.camera->nearClip, 60.f, aspect), kViewBallRadius, 1e-4f);
    EXPECT_FLOAT_EQ(g.camera->nearClip, 0.1f);

    // Sprinting widens the view: the corners reach out, the plane comes in.
    f.follow->SetFOV(100.f);
    f.frames(600);
    EXPECT_NEAR(f.camera->nearClip, nearPlaneWithin(kViewBallRadius, 100.f, aspect), 1e-3f);
    f.follow->ResetFOV();
    f.frames(600);

    // Pressed against the hero by a wall at his back.
    addBox(f, "Wall", Vec3(0.f, 10.f, -0.35f - 5.f), Vec3(30.f, 20.f, 10.f));
    f.frames(60);
    const Vec3 eye = f.camObj->transform().position();
    const ViewClearance::Body body{Vec3(0.f, 0.3f, 0.f), Vec3(0.f, 1.5f, 0.f), 0.3f};
    EXPECT_GE(body.gap(eye), ViewClearance::kBodyGap - 1e-4f);
    EXPECT_LT(f.camera->nearClip, body.gap(eye));

    f.follow->setEnabled(false);
    EXPECT_FLOAT_EQ(f.camera->nearClip, 0.3f);
}

TEST(FollowCamera, SearchStopsAtZeroWhateverTheResult) {
    // A box around the whole pivot blocks every sight line, the z = 0 one too.
    CameraFixture f;
    Object& box = f.engine->scene().createObject("Crate");
    box.transform().setLocalPosition(Vec3(0.f, 1.5f, -1.f));
    box.addComponent<BoxCollider>().setSize(Vec3(0.6f, 0.6f, 4.f));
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
