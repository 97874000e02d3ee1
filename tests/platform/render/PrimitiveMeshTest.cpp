// The built-in meshes at every detail level: documented sizes, outward winding (the
// drawing culls back faces, so a flipped triangle is a hole), unit normals, bounding
// radii that culling can trust, and which detail an outline of some size needs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/PrimitiveMesh.h"

namespace bp {
namespace {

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
        std::size_t finer = 0;
        for (int detail = 0; detail < kPrimitiveDetailLevels; ++detail) {
            SCOPED_TRACE(std::string(c.name) + " at detail " + std::to_string(detail));
            const MeshData d = buildPrimitive(kind, detail);
            ASSERT_FALSE(d.indices.empty());
            ASSERT_EQ(d.indices.size() % 3, 0u);
            Vec3 lo(1e9f), hi(-1e9f);
            float farthest = 0.f;
            for (const MeshVertex& v : d.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                farthest = std::max(farthest, glm::length(v.position));
                EXPECT_NEAR(glm::length(v.normal), 1.f, 1e-3f);
            }
            // The full mesh has the documented size; a coarser one lies inside it, its
            // outline no more than a hexagon's flats (cos 30 degrees) short of it.
            for (int i = 0; i < 3; ++i) {
                if (detail == 0) {
                    EXPECT_NEAR(lo[i], c.min[i], 1e-3f) << "axis " << i;
                    EXPECT_NEAR(hi[i], c.max[i], 1e-3f) << "axis " << i;
                } else {
                    EXPECT_GE(lo[i], c.min[i] - 1e-3f) << "axis " << i;
                    EXPECT_LE(hi[i], c.max[i] + 1e-3f) << "axis " << i;
                    EXPECT_LE(lo[i], c.min[i] * 0.866f + 1e-3f) << "axis " << i;
                    EXPECT_GE(hi[i], c.max[i] * 0.866f - 1e-3f) << "axis " << i;
                }
            }
            EXPECT_GE(primitiveRadius(kind) + 1e-4f, farthest);
            // The box that lighting tests against is the documented size.
            Vec3 boxMin, boxMax;
            primitiveBox(kind, boxMin, boxMax);
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(boxMin[i], c.min[i]) << "axis " << i;
                EXPECT_FLOAT_EQ(boxMax[i], c.max[i]) << "axis " << i;
            }
            // Every triangle faces the way its vertices' normals say, and none is empty.
            for (std::size_t t = 0; t < d.indices.size(); t += 3) {
                const MeshVertex& a = d.vertices[d.indices[t]];
                const MeshVertex& b = d.vertices[d.indices[t + 1]];
                const MeshVertex& e = d.vertices[d.indices[t + 2]];
                const Vec3 n = glm::cross(b.position - a.position, e.position - a.position);
                ASSERT_GT(glm::length(n), 1e-7f) << "triangle " << t / 3;
                EXPECT_GT(glm::dot(n, a.normal + b.normal + e.normal), 0.f) << "triangle " << t / 3;
            }
            // Round meshes get coarser level by level; flat ones stay as they are.
            if (detail > 0) {
                if (primitiveIsRound(kind)) EXPECT_LT(d.indices.size(), finer);
                else EXPECT_EQ(d.indices.size(), finer);
            }
            finer = d.indices.size();
        }
    }
    PrimitiveKind kind;
    EXPECT_FALSE(primitiveFromName("teapot", kind));
    EXPECT_FALSE(primitiveFromName("", kind));
}

// The coarser meshes are for outlines small enough that their corners stay under a
// pixel: a sphere beside the camera keeps every segment, a lamp post down the street
// gets the coarsest.
TEST(RenderPrimitives, SmallOutlinesTakeCoarserDetail) {
    struct Case {
        float radiusPx;
        int detail;
    } cases[] = {{400.f, 0}, {23.f, 0}, {21.f, 1}, {6.f, 1}, {5.f, 2}, {0.5f, 2}};
    for (const Case& c : cases) EXPECT_EQ(primitiveDetailFor(c.radiusPx), c.detail) << c.radiusPx << " px";
    // The round outline under a scale: a sphere by its widest axis, the others across.
    PrimitiveKind sphere, cylinder, cube;
    ASSERT_TRUE(primitiveFromName("sphere", sphere));
    ASSERT_TRUE(primitiveFromName("cylinder", cylinder));
    ASSERT_TRUE(primitiveFromName("cube", cube));
    EXPECT_FLOAT_EQ(primitiveRoundRadius(sphere, {1.f, 3.f, 2.f}), 1.5f);
    EXPECT_FLOAT_EQ(primitiveRoundRadius(cylinder, {0.16f, 3.f, 0.2f}), 0.1f);
    EXPECT_FLOAT_EQ(primitiveRoundRadius(cube, {5.f, 5.f, 5.f}), 0.f);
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
