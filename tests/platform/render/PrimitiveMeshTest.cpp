// The built-in meshes: documented sizes, outward winding (the drawing culls back
// faces, so a flipped triangle is a hole), unit normals, and bounding radii that
// culling can trust.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/PrimitiveMesh.h"

namespace bp {
namespace {

// Takes each mesh from its name to a kind and back, builds it, and measures the result against the
// table. Vertices give the extents, the normal lengths and the farthest distance from the origin;
// triangles are then checked one by one for area and facing. A new primitive needs a row here to
// be covered.
TEST(RenderPrimitives, SizesWindingNormalsAndBoundsHoldForEveryMesh) {
    struct Case {
        const char* name;
        Vec3 min, max;
    };
    const Case cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        {"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
        {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}},
        {"quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}},
    };
    for (const Case& c : cases) {
        PrimitiveKind kind;
        ASSERT_TRUE(primitiveFromName(c.name, kind)) << c.name;
        EXPECT_STREQ(primitiveName(kind), c.name);
        const MeshData d = buildPrimitive(kind);
        ASSERT_FALSE(d.indices.empty()) << c.name;
        ASSERT_EQ(d.indices.size() % 3, 0u);
        // The bounds start inside out, so the first vertex replaces both.
        Vec3 lo(1e9f), hi(-1e9f);
        float farthest = 0.f;
        for (const MeshVertex& v : d.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            farthest = std::max(farthest, glm::length(v.position));
            EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f) << c.name;
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], c.min[i], 1e-3f) << c.name << " axis " << i;
            EXPECT_NEAR(hi[i], c.max[i], 1e-3f) << c.name << " axis " << i;
        }
        // The radius may be generous but not short. A cube corner lies sqrt(0.75), about 0.866,
        // from the origin, so a radius of 0.5 would fail.
        EXPECT_GE(primitiveRadius(kind) + 1e-4f, farthest) << c.name;
        // Every triangle faces the way its vertices' normals say, and none is empty.
        for (std::size_t t = 0; t < d.indices.size(); t += 3) {
            const MeshVertex& a = d.vertices[d.indices[t]];
            const MeshVertex& b = d.vertices[d.indices[t + 1]];
            const MeshVertex& e = d.vertices[d.indices[t + 2]];
            // The length of this cross product is twice the triangle's area, and its direction
            // follows the index order. Swapping two indices turns it round and makes the dot
            // product below negative.
            const Vec3 n = glm::cross(b.position - a.position, e.position - a.position);
            ASSERT_GT(glm::length(n), 1e-7f) << c.name << " triangle " << t / 3;
            EXPECT_GT(glm::dot(n, a.normal + b.normal + e.normal), 0.f) << c.name << " triangle " << t / 3;
        }
    }
    PrimitiveKind kind;
    EXPECT_FALSE(primitiveFromName("teapot", kind));
    EXPECT_FALSE(primitiveFromName("", kind));
}

// The normals are compared exactly, without a tolerance, so the builder has to write them as whole
// axis vectors. The quad is seen from its negative Z side.
TEST(RenderPrimitives, PlaneFacesUpAndQuadFacesTheCameraBehindIt) {
    PrimitiveKind plane, quad;
    ASSERT_TRUE(primitiveFromName("plane", plane));
    ASSERT_TRUE(primitiveFromName("quad", quad));
    for (const MeshVertex& v : buildPrimitive(plane).vertices) EXPECT_EQ(v.normal, Vec3(0.f, 1.f, 0.f));
    for (const MeshVertex& v : buildPrimitive(quad).vertices) EXPECT_EQ(v.normal, Vec3(0.f, 0.f, -1.f));
}

}  // namespace
}  // namespace bp
