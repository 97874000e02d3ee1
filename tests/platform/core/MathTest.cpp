/*
 * Checks rotation helpers against known vectors, then parent-child transform arithmetic in a small
 * scene. A table drives Euler angles into a quaternion and back, comparing the turned forward axis
 * and the angles read out again. The second test gives a parent a position, yaw and scale, and
 * reads its child in world and local terms.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/Math.h"

namespace bp::test {
namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAnglesTurnTheLeftHandedAxesAndReadBackInZeroTo360) {
    struct Case { Vec3 euler; Vec3 forward; Vec3 readBack; };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 90, 0}},          // yaw right turns forward to +X
        {{0, -90, 0}, {-1, 0, 0}, {0, 270, 0}},
        {{30, 0, 0}, {0, -0.5f, 0.866f}, {30, 0, 0}}, // positive pitch looks down
        {{-30, 0, 0}, {0, 0.5f, 0.866f}, {330, 0, 0}},
        {{0, 0, 45}, {0, 0, 1}, {0, 0, 45}},          // roll leaves forward alone
        {{10, 20, 30}, {0.3368f, -0.1736f, 0.9254f}, {10, 20, 30}},
        {{0, 720 + 45, 0}, {0.7071f, 0, 0.7071f}, {0, 45, 0}},
    };
    for (const Case& c : cases) {
        const Quat q = quatFromEuler(c.euler);
        expectNear(q * kForward, c.forward);
        expectNear(eulerFromQuat(q), c.readBack, 0.01f);
    }
    // Roll is applied first: a rolled-then-yawed right vector keeps its tilt.
    expectNear(quatFromEuler({0, 90, 90}) * kRight, {0, 1, 0});
    EXPECT_EQ(rightOf({0, 0, 1}), Vec3(1, 0, 0));
}

TEST(Math, WorldTransformsComposeThroughParents) {
    EngineFixture f;
    Object& parent = f.scene().createObject("P");
    Object& child = f.scene().createObject("C", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale(Vec3(2.f));
    child.transform().setLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), yaw 90
    // turns it to (2, 0, 0), and adding (10, 0, 0) gives (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    child.transform().setPosition({10, 0, 4});
    // The inverse path: the offset (0, 0, 4) turned back by 90 is (-4, 0, 0), halved to (-2, 0,
    // 0).
    expectNear(child.transform().localPosition(), {-2, 0, 0});
    child.setParent(nullptr);
    expectNear(child.transform().position(), {10, 0, 4});
    expectNear(child.transform().eulerAngles(), {0, 90, 0}, 0.01f);
}

}  // namespace
}  // namespace bp::test
