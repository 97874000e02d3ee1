// Where objects are drawn: an object at or under a body with a drawn pose is carried
// along with it; everything else is drawn at its world pose; game code that moved
// the body since its step is obeyed.
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/DrawnPose.h"
#include "platform/core/Math.h"

namespace bp::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A body turned 90 degrees about y at (10, 0, 0), with a child one metre along its
// own z and a grandchild one metre above that; the body's drawn pose is half a
// metre back along x and turned 90 degrees more.
struct Rig {
    EngineFixture f;
    Object& body = f.scene().createObject("Body");
    Object& child = f.scene().createObject("Child", &body);
    Object& grandchild = f.scene().createObject("Grandchild", &child);
    Object& loose = f.scene().createObject("Loose");
    DrawnPose pose;

    Rig() {
        body.transform().setPosition(Vec3(10.f, 0.f, 0.f));
        body.transform().setRotation(quatFromEuler(Vec3(0.f, 90.f, 0.f)));
        child.transform().setLocalPosition(Vec3(0.f, 0.f, 1.f));
        child.transform().setLocalScale(Vec3(2.f));
        grandchild.transform().setLocalPosition(Vec3(0.f, 0.5f, 0.f));
        loose.transform().setPosition(Vec3(3.f, 4.f, 5.f));
        pose.stepPosition = body.transform().position();
        pose.stepRotation = body.transform().rotation();
        pose.position = Vec3(9.5f, 0.f, 0.f);
        pose.rotation = quatFromEuler(Vec3(0.f, 180.f, 0.f));
        body.setDrawnPose(&pose);
    }
};

TEST(DrawnPose, ABodyAndEverythingUnderItAreDrawnAtTheBodysDrawnPose) {
    Rig r;
    expectNear(r.body.transform().drawnPosition(), Vec3(9.5f, 0.f, 0.f));
    expectNear(r.body.transform().drawnRotation() * kForward, Vec3(0.f, 0.f, -1.f));
    // The child sits one metre along the body's drawn facing (-z), its child one
    // metre (0.5 at a scale of 2) above it.
    expectNear(r.child.transform().drawnPosition(), Vec3(9.5f, 0.f, -1.f));
    expectNear(r.grandchild.transform().drawnPosition(), Vec3(9.5f, 1.f, -1.f));
    expectNear(r.grandchild.transform().drawnRotation() * kRight, Vec3(-1.f, 0.f, 0.f));
    // The matrix agrees with the position and rotation, and keeps the scale.
    const Mat4 m = r.grandchild.transform().drawnWorldMatrix();
    expectNear(Vec3(m[3]), r.grandchild.transform().drawnPosition());
    expectNear(Vec3(m * Vec4(1.f, 0.f, 0.f, 0.f)), Vec3(-2.f, 0.f, 0.f));
    // Game logic keeps the simulated pose.
    expectNear(r.child.transform().position(), Vec3(11.f, 0.f, 0.f));
    expectNear(r.grandchild.transform().position(), Vec3(11.f, 1.f, 0.f));
    // An object under no body is drawn where it is.
    EXPECT_EQ(r.loose.transform().drawnPosition(), r.loose.transform().position());
    EXPECT_EQ(r.loose.transform().drawnWorldMatrix(), r.loose.transform().worldMatrix());

    r.body.setDrawnPose(nullptr);
    EXPECT_EQ(r.child.transform().drawnWorldMatrix(), r.child.transform().worldMatrix());
}

TEST(DrawnPose, GameCodeThatMovedTheBodySinceItsStepIsDrawnWhereItPutTheBody) {
    {
        Rig r;  // moved: drawn at the new place, still with the drawn turn
        r.body.transform().setPosition(Vec3(0.f, 0.f, 20.f));
        expectNear(r.body.transform().drawnPosition(), Vec3(0.f, 0.f, 20.f));
        expectNear(r.child.transform().drawnPosition(), Vec3(0.f, 0.f, 19.f));
    }
    {
        Rig r;  // turned: drawn with the new facing, still at the drawn position
        r.body.transform().setRotation(Quat(1.f, 0.f, 0.f, 0.f));
        expectNear(r.body.transform().drawnPosition(), Vec3(9.5f, 0.f, 0.f));
        expectNear(r.child.transform().drawnPosition(), Vec3(9.5f, 0.f, 1.f));
    }
    {
        Rig r;  // both: exactly the world pose
        r.body.transform().setPosition(Vec3(1.f, 2.f, 3.f));
        r.body.transform().setRotation(quatFromEuler(Vec3(0.f, 45.f, 0.f)));
        EXPECT_EQ(r.grandchild.transform().drawnWorldMatrix(), r.grandchild.transform().worldMatrix());
    }
}

}  // namespace
}  // namespace bp::test
