// The free-look camera (arrow keys and wheel along the world's axes, a drag that
// replaces the scene's turn, pitch held within its limits, yaw without end, paused
// by the time scale except for the wheel), the designer's key that switches it in,
// and the look-at behaviour of the direction arrows.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "camera/CameraMovement.h"
#include "camera/CameraTypes.h"
#include "camera/FreeLookSwitch.h"
#include "camera/MyLookAt.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Input.h"

namespace bp::test {
namespace {

// Each camera test builds a fresh engine through one fixture, injects scripted keys and axes,
// steps frames of 1/60 s and compares the camera's transform or its accumulated drag angles with
// figures worked out by hand. Scripted input stays set until it is changed, so later steps of a
// test run with whatever earlier ones left held. The last test does without the fixture and drives
// a look-at component on an engine of its own.
constexpr float kFrameSec = 1.f / 60.f;

// The registry is declared before the engine so that it is built first and destroyed last; the raw
// pointers own nothing.
struct FreeLook {
    Registry registry;
    std::unique_ptr<Engine> engine;
    Object* cam = nullptr;
    CameraMovement* move = nullptr;

    // The start is deliberately off zero, at (10, 20, 30) with a pitch of 30, so that a test can
    // tell movement from a reset and a replaced turn from an added one.
    explicit FreeLook(float yaw = 0.f) {
        registerCameraTypes(registry);
        engine = std::make_unique<Engine>(registry);
        cam = &engine->scene().createObject("FreeLookCamera");
        cam->transform().setLocalPosition(Vec3(10.f, 20.f, 30.f));
        cam->transform().setLocalEulerAngles(Vec3(30.f, yaw, 0.f));
        move = &cam->addComponent<CameraMovement>();
    }
    Input& input() { return engine->input(); }
    void hold(const std::string& key, bool on = true) { input().setButton(InputSource::Script, key, on); }
    void axis(const std::string& name, float v) { input().setAxis(InputSource::Script, name, v); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrameSec);
    }
    Vec3 position() const { return cam->transform().position(); }
    Vec3 euler() const { return cam->transform().localEulerAngles(); }
};

// Turns an angle read as 0 to 360 into a signed one: 350 becomes -10, while 180 stays 180. It
// takes off one turn at most, so the input must already lie within a single turn.
float signedDegrees(float d) { return d > 180.f ? d - 360.f : d; }

TEST(FreeLookCamera, ArrowKeysMoveAlongTheWorldsAxesWhereverTheCameraLooks) {
    struct Case {
        const char* key;
        Vec3 direction;
    };
    for (const Case& c : {Case{"Right", kRight}, Case{"Left", -kRight}, Case{"Up", kForward}, Case{"Down", -kForward}}) {
        SCOPED_TRACE(c.key);
        // With a yaw of 90 the camera's own right and forward differ from the world's, so movement
        // relative to the camera would fail here.
        FreeLook f(90.f);
        f.hold(c.key);
        f.frames(60);
        const Vec3 moved = f.position() - Vec3(10.f, 20.f, 30.f);
        EXPECT_NEAR(glm::length(moved - c.direction * 2.f), 0.f, 1e-3f) << "2 m a second along the world axis";
    }
    // Opposite keys cancel out, so a second with both held leaves the camera where it began.
    FreeLook both;
    both.hold("Right");
    both.hold("Left");
    both.frames(60);
    EXPECT_NEAR(glm::length(both.position() - Vec3(10.f, 20.f, 30.f)), 0.f, 1e-5f);
}

TEST(FreeLookCamera, TheWheelRaisesAndCarriesForwardAtOnceEvenWhilePaused) {
    FreeLook f;
    // The wheel's step is not scaled by frame time: 0.5 x 2 gives one unit up and one forward
    // within a single frame.
    f.axis("Mouse ScrollWheel", 0.5f);
    f.frames(1);
    EXPECT_NEAR(glm::length(f.position() - Vec3(10.f, 21.f, 31.f)), 0.f, 1e-4f) << "s x zoomSpeed up and forward";
    f.engine->setTimeScale(0.f);
    // At time scale zero the wheel still moves the full step: -1 x 2 takes the height from 21 to
    // 19 and z from 31 to 29.
    f.axis("Mouse ScrollWheel", -1.f);
    f.frames(1);
    EXPECT_NEAR(glm::length(f.position() - Vec3(10.f, 19.f, 29.f)), 0.f, 1e-4f);
    // Keys and drags run on the scaled frame time: nothing.
    f.axis("Mouse ScrollWheel", 0.f);
    // The wheel had to be zeroed first, because it still acts while paused and would shift the
    // camera on each of the 30 frames.
    f.hold("Up");
    f.hold("Pointer");
    f.axis("Mouse X", 1.f);
    f.frames(30);
    EXPECT_NEAR(glm::length(f.position() - Vec3(10.f, 19.f, 29.f)), 0.f, 1e-4f);
    // The stored yaw is checked as well as the position, so a drag made during the pause cannot be
    // saved up and appear later.
    EXPECT_FLOAT_EQ(f.move->rotationXValue(), 0.f);
}

TEST(FreeLookCamera, TheFirstDragReplacesTheScenesTurnRatherThanAddingToIt) {
    FreeLook f(90.f);
    f.hold("Pointer");
    // The drag angles start from zero, not from the scene's pitch of 30 and yaw of 90, so this
    // frame gives a yaw of 0.5 rather than 90.5.
    f.axis("Mouse X", 0.3f);
    f.frames(1);
    EXPECT_NEAR(signedDegrees(f.euler().y), 0.5f, 1e-3f) << "0.3 x 100 x 1/60";
    EXPECT_NEAR(signedDegrees(f.euler().x), 0.f, 1e-3f) << "the scene's pitch is gone too";
}

TEST(FreeLookCamera, DraggingUpTiltsUpAndThePitchStopsAtItsLimits) {
    FreeLook f;
    f.hold("Pointer");
    f.axis("Mouse Y", 1.f);
    // Six frames at 100 degrees a second make 6 x 100 / 60 = 10 degrees.
    f.frames(6);
    EXPECT_NEAR(f.move->rotationYValue(), 10.f, 1e-3f);
    EXPECT_NEAR(signedDegrees(f.euler().x), -10.f, 1e-3f) << "up is a negative pitch";
    // Another second would carry the pitch to 110, so an exact 45 shows that the stored value
    // itself is held at the limit.
    f.frames(60);
    EXPECT_FLOAT_EQ(f.move->rotationYValue(), 45.f);
    f.axis("Mouse Y", -1.f);
    // Two seconds downwards are worth 200 degrees, far more than the 90 between the limits.
    f.frames(120);
    EXPECT_FLOAT_EQ(f.move->rotationYValue(), -45.f);
    EXPECT_NEAR(signedDegrees(f.euler().x), 45.f, 1e-3f);
}

TEST(FreeLookCamera, YawHasNoLimit) {
    FreeLook f;
    f.hold("Pointer");
    f.axis("Mouse X", 1.f);
    f.frames(600);  // ten seconds at 100 degrees a second
    // The stored yaw keeps counting past full turns, while the transform reads it within one: 1000
    // - 2 x 360 = 280. The tolerance leaves room for rounding over 600 additions.
    EXPECT_NEAR(f.move->rotationXValue(), 1000.f, 0.05f);
    EXPECT_NEAR(f.euler().y, 280.f, 0.05f);
}

TEST(FreeLookCamera, NoDragWithoutThePointerHeld) {
    FreeLook f(90.f);
    f.axis("Mouse X", 1.f);
    f.axis("Mouse Y", 1.f);
    f.frames(30);
    // The scene's yaw of 90 survives because the turn is replaced only once a drag takes place.
    EXPECT_NEAR(f.euler().y, 90.f, 1e-3f);
    EXPECT_FLOAT_EQ(f.move->rotationXValue(), 0.f);
}

TEST(FreeLookCamera, LimitsSetTheWrongWayRoundStillGiveAPitchBetweenThem) {
    FreeLook f;
    // The lower limit is put above the upper one. The checks ask only for a finite pitch no
    // further than 30 from level, and leave open where in that range it settles.
    f.move->minY = 30.f;
    f.move->maxY = -30.f;
    f.hold("Pointer");
    f.axis("Mouse Y", 1.f);
    f.frames(60);
    EXPECT_TRUE(std::isfinite(f.move->rotationYValue()));
    EXPECT_LE(std::abs(f.move->rotationYValue()), 30.f);
}

TEST(FreeLookCamera, TheDesignersKeySwitchesTheCameraInAboveTheHeroAndOutAgain) {
    FreeLook f;
    Object& hero = f.engine->scene().createObject("Hero");
    hero.transform().setLocalPosition(Vec3(4.f, 0.f, 8.f));
    // The camera is switched off before the first frame, so the two frames without a key show that
    // the switch leaves it off.
    f.cam->setActive(false);
    Object& keeper = f.engine->scene().createObject("Designer");
    auto& sw = keeper.addComponent<FreeLookSwitch>();
    sw.freeLookCamera = f.cam;
    sw.follow = &hero;
    f.frames(2);
    EXPECT_FALSE(f.cam->activeSelf());
    f.hold("F2");
    f.frames(1);
    // The key is released for a frame so that the later press counts as a new one; the check after
    // it also shows that the release does not switch the camera back.
    f.hold("F2", false);
    f.frames(1);
    EXPECT_TRUE(f.cam->activeSelf());
    // The camera is placed at the hero's position plus (0, 30, -30): from (4, 0, 8) that is (4,
    // 30, -22), replacing where it stood before.
    EXPECT_NEAR(glm::length(f.position() - Vec3(4.f, 30.f, -22.f)), 0.f, 1e-4f);
    const Vec3 toHero = glm::normalize(Vec3(4.f, 0.f, 8.f) - f.position());
    // The dot product of two unit vectors is 1 only when they point the same way, so this proves
    // the camera faces the hero.
    EXPECT_NEAR(glm::dot(f.cam->transform().forward(), toHero), 1.f, 1e-4f);
    f.hold("F2");
    f.frames(1);
    EXPECT_FALSE(f.cam->activeSelf());
}

TEST(LookAt, AnArrowFacesItsTargetWithTheWorldUpAndStaysPutWithoutOne) {
    Registry registry;
    registerCameraTypes(registry);
    Engine engine(registry);
    Object& arrow = engine.scene().createObject("Arrow");
    arrow.transform().setLocalEulerAngles(Vec3(0.f, 33.f, 0.f));
    auto& look = arrow.addComponent<MyLookAt>();
    engine.runFrame(kFrameSec);
    EXPECT_NEAR(arrow.transform().localEulerAngles().y, 33.f, 1e-3f) << "no target: unchanged";
    Object& target = engine.scene().createObject("Target");
    target.transform().setLocalPosition(Vec3(10.f, 5.f, -10.f));
    look.target = &target;
    engine.runFrame(kFrameSec);
    // The arrow is never moved, so the direction to the target is simply the target's position,
    // normalised.
    const Vec3 want = glm::normalize(Vec3(10.f, 5.f, -10.f));
    EXPECT_NEAR(glm::dot(arrow.transform().forward(), want), 1.f, 1e-5f);
    EXPECT_NEAR(arrow.transform().right().y, 0.f, 1e-5f) << "no roll: its right stays level";
    // It follows the target every frame.
    target.transform().setLocalPosition(Vec3(-3.f, 0.f, 4.f));
    engine.runFrame(kFrameSec);
    EXPECT_NEAR(glm::dot(arrow.transform().forward(), glm::normalize(Vec3(-3.f, 0.f, 4.f))), 1.f, 1e-5f);
}

}  // namespace
}  // namespace bp::test
