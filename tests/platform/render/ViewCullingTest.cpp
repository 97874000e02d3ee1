// Which bounding spheres a camera draws: inside or crossing the view, and at
// least a pixel across.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/ViewCulling.h"

namespace bp::test {
namespace {

TEST(ViewCulling, DropsWhatIsOutOfViewOrUnderAPixelAndKeepsWhatCrossesTheEdge) {
    // At the origin looking down +z, 60 degrees tall, 16:9, 720 pixels high.
    const Vec3 eye{0.f};
    const Mat4 view = glm::lookAtLH(eye, Vec3(0.f, 0.f, 1.f), Vec3(0.f, 1.f, 0.f));
    const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.f), 16.f / 9.f, 0.3f, 1400.f);
    const ViewCuller culler(proj * view, eye, 60.f, 720.f);
    // The right edge of the view at 10 m is at x = 10 * tan(30) * 16 / 9 = 10.26 m.
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool drawn;
    } cases[] = {
        {"straight ahead", {0.f, 0.f, 10.f}, 1.f, true},
        {"behind the camera", {0.f, 0.f, -10.f}, 1.f, false},
        {"behind, but round the eye", {0.f, 0.f, -0.5f}, 1.f, true},
        {"centre outside the right edge, bounds across it", {11.f, 0.f, 10.f}, 1.f, true},
        {"wholly outside the right edge", {13.f, 0.f, 10.f}, 1.f, false},
        {"centre above the top edge, bounds across it", {0.f, 6.5f, 10.f}, 1.f, true},
        {"beyond the far plane", {0.f, 0.f, 1500.f}, 10.f, false},
        {"a lamp 1 km away: under a pixel", {0.f, 0.f, 1000.f}, 0.3f, false},
        {"the same lamp at 100 m: a few pixels", {0.f, 0.f, 100.f}, 0.3f, true},
        {"a tower 1 km away", {0.f, 0.f, 1000.f}, 20.f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(culler.visible(c.centre, c.radius), c.drawn) << c.what;

    // Planes alone (the shadow map and the point lights) keep the far lamp.
    EXPECT_TRUE(sphereVisible(culler.planes, {0.f, 0.f, 1000.f}, 0.3f));
}

}  // namespace
}  // namespace bp::test
