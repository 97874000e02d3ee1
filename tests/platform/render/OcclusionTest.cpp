// What a wall in front of the camera hides: the meshes wholly behind it, never one
// that shows past its edge, over its top or in front of it, and nothing when the
// camera stands at the wall itself.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/OcclusionBuffer.h"

namespace bp {
namespace {

// Eye height on a street, looking north.
const Vec3 kEye{0.f, 1.7f, 0.f};
const Vec3 kForward{0.f, 0.f, 1.f};
Mat4 streetView() {
    return glm::perspectiveLH_NO(glm::radians(60.f), 16.f / 9.f, 0.3f, 500.f) *
           glm::lookAtLH(kEye, kEye + kForward, Vec3(0.f, 1.f, 0.f));
}

struct WallView {
    OcclusionBuffer buffer;

    // A box of `size` with its centre at `at`.
    static Mat4 box(const Vec3& at, const Vec3& size) { return glm::scale(glm::translate(Mat4(1.f), at), size); }

    explicit WallView(const Mat4& wall) {
        buffer.begin(streetView(), kEye, kForward, 0.3f);
        buffer.addBox(wall);
        buffer.finish();
    }
};

TEST(RenderOcclusion, AWallHidesWhatIsWhollyBehindItAndNothingElse) {
    // 8 m wide, 6 m tall, 10 m ahead: 23 degrees of the view to either side of the
    // middle, 24 up, 10 down.
    WallView v(WallView::box({0.f, 3.f, 10.f}, {8.f, 6.f, 1.f}));
    EXPECT_EQ(v.buffer.occluders(), 1);
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool visible;
    } cases[] = {
        {"a car behind the wall's middle", {0.f, 1.f, 30.f}, 2.5f, false},
        {"a lamp post behind it near its left end", {-2.5f, 3.f, 25.f}, 3.f, false},
        {"a tower far behind it", {1.f, 5.f, 200.f}, 5.f, false},
        {"a car in front of the wall", {0.f, 1.f, 6.f}, 2.5f, true},
        {"a car beside the wall, past its end", {15.f, 1.f, 30.f}, 2.5f, true},
        {"a car half out past the wall's end", {8.4f, 1.f, 20.f}, 2.5f, true},
        {"a tower rising over the wall", {0.f, 25.f, 60.f}, 12.f, true},
        {"a sphere round the camera", {0.f, 1.7f, 0.5f}, 1.f, true},
        {"something through the wall", {0.f, 3.f, 10.f}, 3.f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(v.buffer.visible(c.centre, c.radius), c.visible) << c.what;
}

TEST(RenderOcclusion, AWallAtTheCameraOrNoneHidesNothing) {
    // The near plane cuts the wall: its outline is not known, so it hides nothing.
    WallView atFace(WallView::box({0.f, 3.f, 0.5f}, {8.f, 6.f, 1.f}));
    EXPECT_EQ(atFace.buffer.occluders(), 0);
    EXPECT_TRUE(atFace.buffer.visible({0.f, 1.f, 30.f}, 1.f));

    // Until it is finished, or for a view with no boxes, everything shows.
    OcclusionBuffer open;
    open.begin(streetView(), kEye, kForward, 0.3f);
    open.addBox(WallView::box({0.f, 3.f, 10.f}, {8.f, 6.f, 1.f}));
    EXPECT_TRUE(open.visible({0.f, 1.f, 30.f}, 1.f));
    open.finish();
    EXPECT_FALSE(open.visible({0.f, 1.f, 30.f}, 1.f));
}

}  // namespace
}  // namespace bp
