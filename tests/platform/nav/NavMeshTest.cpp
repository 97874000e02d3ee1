#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/NavMesh.h"

namespace bp::test {
namespace {

NavBox floorBox(Vec3 center, Vec3 half) { return NavBox{center, half, Quat(1.f, 0.f, 0.f, 0.f), true}; }
NavBox wallBox(Vec3 center, Vec3 half, float yawDeg = 0.f) {
    return NavBox{center, half, quatFromEuler({0.f, yawDeg, 0.f}), false};
}

TEST(NavMeshBake, FlatFloorIsOneIslandWithHeightOnTheTopFace) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f})}, {}, error)) << error;
    ASSERT_FALSE(mesh.empty());
    EXPECT_EQ(mesh.stats().islands, 1);
    EXPECT_GT(mesh.stats().polygons, 0);
    // Asked from 5 m above the floor, the answer should drop straight down: x and z may shift by
    // only 1 cm, while the height has 15 cm of slack.
    const NavPoint p = mesh.nearest({2.f, 5.f, -3.f}, NavMesh::generousExtents());
    ASSERT_TRUE(p.valid());
    EXPECT_NEAR(p.position.y, 0.f, 0.15f);
    EXPECT_NEAR(p.position.x, 2.f, 0.01f);
    EXPECT_NEAR(p.position.z, -3.f, 0.01f);
}

// Agents stand on the mesh, so its height is where their feet go: a pavement, a hall's
// floor or a roof must not come out a kerb's height deep, even with a coarse cell.
TEST(NavMeshBake, FloorHeightsHoldAtCoarseCells) {
    struct Case {
        float cellSize;
        float top;
    };
    for (const Case c : {Case{0.4f, 0.12f}, Case{0.4f, 0.15f}, Case{0.4f, 8.14f}, Case{0.4f, 92.4f},
                         Case{0.2f, 0.12f}, Case{0.2f, 24.19f}}) {
        NavMesh mesh;
        std::string error;
        NavBakeSettings settings;
        settings.cellSize = c.cellSize;
        // A lower floor elsewhere (a river bed) sets where the bake's height range starts,
        // so the floor under test does not fall on a whole number of cells by luck.
        ASSERT_TRUE(mesh.bake({floorBox({0.f, c.top - 0.5f, 0.f}, {10.f, 0.5f, 10.f}),
                               floorBox({40.f, -2.43f, 0.f}, {10.f, 0.5f, 10.f})},
                              settings, error))
            << error;
        // The box centre sits 0.5 m below c.top with a half height of 0.5, so its top face is
        // exactly c.top. The other floor starts at x = 30 with its top at -1.93, too far away to
        // be the nearest to this point.
        const NavPoint p = mesh.nearest({1.f, c.top + 1.f, 2.f}, NavMesh::generousExtents());
        ASSERT_TRUE(p.valid());
        EXPECT_NEAR(p.position.y, c.top, 0.05f) << "cell " << c.cellSize << ", floor top " << c.top;
    }
}

TEST(NavMeshBake, ObstacleStandingOnTheFloorIsCarvedOutWithTheAgentRadius) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), wallBox({0.f, 3.f, 0.f}, {2.f, 3.f, 2.f})}, {}, error)) << error;
    // Asked for the middle of the building, the mesh answers with a point outside it.
    const NavPoint p = mesh.nearest({0.f, 0.f, 0.3f}, NavMesh::generousExtents());
    ASSERT_TRUE(p.valid());
    // The footprint is a square reaching 2 m from the origin, so a point is outside it when the
    // larger of |x| and |z| exceeds 2. The extra 0.45 is the least clearance accepted for the
    // agent's radius.
    EXPECT_GE(std::max(std::fabs(p.position.x), std::fabs(p.position.z)), 2.f + 0.45f);
    EXPECT_NEAR(p.position.y, 0.f, 0.15f) << "the roof of a non-walkable building gives no floor";
    EXPECT_EQ(mesh.stats().islands, 1) << "nothing walkable is left inside the building";
}

TEST(NavMeshBake, ObstacleLowerThanMaxClimbIsStillAnObstacle) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), wallBox({0.f, 0.15f, 0.f}, {2.f, 0.15f, 2.f})}, {}, error)) << error;
    // The query sits on the crate's top, 0.15 + 0.15 = 0.3 m up. A walkable box of that height
    // would be an ordinary step, so only the flag on the box keeps agents off it.
    const NavPoint p = mesh.nearest({0.f, 0.3f, 0.f}, NavMesh::generousExtents());
    ASSERT_TRUE(p.valid());
    EXPECT_GE(std::max(std::fabs(p.position.x), std::fabs(p.position.z)), 2.45f) << "a 0.3 m crate is walked round, not over";
}

TEST(NavMeshBake, TurnedObstacleIsCarvedAlongItsOwnAxes) {
    NavMesh mesh;
    std::string error;
    // A long wall turned 45 degrees: its corners of the axis-aligned bounds stay floor.
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), wallBox({0.f, 2.f, 0.f}, {6.f, 2.f, 0.5f}, 45.f)}, {}, error)) << error;
    // A point 3 m along the wall's own axis, at floor level. With a half thickness of 0.5, the
    // nearest floor must be at least 0.95 m from this centre line.
    const Vec3 onWall = quatFromEuler({0.f, 45.f, 0.f}) * Vec3(3.f, 0.f, 0.f);
    const NavPoint a = mesh.nearest(onWall, NavMesh::generousExtents());
    ASSERT_TRUE(a.valid());
    EXPECT_GE(glm::distance(a.position, onWall), 0.5f + 0.45f) << "a point on the wall's line is not floor";
    // This point lies 2.5 m to the side of the centre line, so 2 m clear of the wall's face.
    // Turned by 45 degrees the wall's world bounds reach (6 + 0.5) * 0.707 = 4.6 m on x and z, and
    // the point's larger coordinate is about 3.9. Carving by those bounds would wrongly remove it.
    const Vec3 besideBounds = quatFromEuler({0.f, 45.f, 0.f}) * Vec3(3.f, 0.f, 2.5f);
    const NavPoint b = mesh.nearest(besideBounds, NavMesh::generousExtents());
    ASSERT_TRUE(b.valid());
    EXPECT_LT(glm::distance(b.position, besideBounds), 0.15f) << "inside the wall's world box but off the wall";
}

TEST(NavMeshBake, PathGoesRoundAWallBetweenTwoPoints) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), wallBox({0.f, 1.5f, 0.f}, {6.f, 1.5f, 0.5f})}, {}, error)) << error;
    std::vector<Vec3> corners;
    bool complete = false;
    ASSERT_TRUE(mesh.findPath({0.f, 0.f, -5.f}, {0.f, 0.f, 5.f}, corners, &complete));
    EXPECT_TRUE(complete);
    // A straight path has just its start and end, so a third corner proves a bend.
    ASSERT_GE(corners.size(), 3u) << "a straight line would go through the wall";
    EXPECT_NEAR(corners.back().z, 5.f, 0.05f);
    for (std::size_t i = 1; i < corners.size(); ++i) {
        // The wall's footprint is x in [-6, 6], z in [-0.5, 0.5]: no segment crosses it.
        const Vec3 a = corners[i - 1], b = corners[i];
        // Checks about a hundred points on each segment. The comparison is strict, so touching the
        // footprint's edge would pass while entering it fails.
        for (float t = 0.f; t <= 1.f; t += 0.01f) {
            const Vec3 q = glm::mix(a, b, t);
            EXPECT_FALSE(std::fabs(q.x) < 6.f && std::fabs(q.z) < 0.5f) << "path point inside the wall at " << q.x << "," << q.z;
        }
    }
}

TEST(NavMeshBake, SeparateFloorsAreIslandsAndAPathAcrossStopsAtTheNearestEdge) {
    NavMesh mesh;
    std::string error;
    // Two platforms with a 4 m gap between x = 5 and x = 9.
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f}), floorBox({14.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})}, {}, error)) << error;
    EXPECT_EQ(mesh.stats().islands, 2);
    // The 1 m reach keeps each query on its own platform across the 4 m gap.
    const NavPoint a = mesh.nearest({0.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    const NavPoint b = mesh.nearest({14.f, 0.f, 0.f}, {1.f, 1.f, 1.f});
    ASSERT_TRUE(a.valid() && b.valid());
    EXPECT_NE(a.island, b.island);

    std::vector<Vec3> corners;
    // Starts at the opposite of the expected result, so the check below fails if findPath leaves
    // the flag alone.
    bool complete = true;
    // A true result means only that there is a path to follow. Whether it arrives is told by
    // complete, so callers that care must check both.
    ASSERT_TRUE(mesh.findPath({0.f, 0.f, 0.f}, {14.f, 0.f, 2.f}, corners, &complete));
    EXPECT_FALSE(complete);
    // The edge of the first platform, less the agent radius, level with the target.
    EXPECT_NEAR(corners.back().x, 4.4f, 0.25f);
    EXPECT_NEAR(corners.back().z, 2.f, 0.25f);
    // The end of an incomplete path should be the point on the starting island nearest to the
    // target, so both routes to that answer are compared.
    const NavPoint same = mesh.nearestOnIsland({14.f, 0.f, 2.f}, a.island);
    EXPECT_NEAR(glm::distance(same.position, corners.back()), 0.f, 0.05f);
}

TEST(NavMeshBake, NoWalkableBoxGivesAnEmptyMeshAndBadSettingsAreRefused) {
    NavMesh mesh;
    std::string error;
    EXPECT_TRUE(mesh.bake({wallBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f})}, {}, error)) << error;
    EXPECT_TRUE(mesh.empty());
    EXPECT_FALSE(mesh.nearest({0.f, 0.f, 0.f}, NavMesh::generousExtents()).valid());
    std::vector<Vec3> corners;
    EXPECT_FALSE(mesh.findPath({0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, corners));

    const struct { NavBakeSettings s; const char* what; } bad[] = {
        {{0.5f, 2.f, 0.4f, 45.f, 0.f}, "cellSize"},
        {{0.5f, 0.f, 0.4f, 45.f, 0.2f}, "agentHeight"},
        {{0.5f, 2.f, 0.4f, 95.f, 0.2f}, "maxSlope"},
        {{-1.f, 2.f, 0.4f, 45.f, 0.2f}, "agentRadius"},
    };
    // Too large to bake at load: the message gives the real size, however large.
    const struct { float halfExtent; const char* says; } tooBig[] = {
        {5000.f, "50000 x 50000 cells"},
        {1e12f, "1e+13 x 1e+13 cells"},
        {1e30f, "1e+31 x 1e+31 cells"},
    };
    for (const auto& c : tooBig) {
        std::string error;
        EXPECT_FALSE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {c.halfExtent, 0.5f, c.halfExtent})}, {}, error));
        EXPECT_NE(error.find("raise cellSize"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    for (const auto& c : bad) {
        std::string error;
        EXPECT_FALSE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f})}, c.s, error)) << c.what;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_TRUE(mesh.empty());
    }
}

TEST(NavMeshBake, SlopesAboveMaxSlopeAndStepsAboveMaxClimbAreNotWalked) {
    NavMesh mesh;
    std::string error;
    // A ramp at 30 degrees and one at 60 next to each other, on a floor.
    const Quat gentle = quatFromEuler({-30.f, 0.f, 0.f});
    const Quat steep = quatFromEuler({-60.f, 0.f, 0.f});
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {20.f, 0.5f, 20.f}), NavBox{{-5.f, 1.f, 5.f}, {2.f, 0.1f, 3.f}, gentle, true},
                           NavBox{{5.f, 1.f, 5.f}, {2.f, 0.1f, 3.f}, steep, true}},
                          {}, error)) << error;
    // A point on the ramp's upper face: half the thickness up and 1 m along, turned with the box.
    // For the gentle ramp this comes to about 1 + 0.09 + 0.5 = 1.59 m above the floor.
    const Vec3 gentleTop = Vec3(-5.f, 1.f, 5.f) + gentle * Vec3(0.f, 0.1f, 1.f);
    const Vec3 steepTop = Vec3(5.f, 1.f, 5.f) + steep * Vec3(0.f, 0.1f, 1.f);
    // A reach of 0.3 m cannot touch the floor at y = 0, so a valid answer must come from the ramp
    // itself.
    EXPECT_TRUE(mesh.nearest(gentleTop, {0.3f, 0.3f, 0.3f}).valid());
    const NavPoint onSteep = mesh.nearest(steepTop, NavMesh::generousExtents());
    EXPECT_GT(glm::distance(onSteep.position, steepTop), 0.5f);

    // A 0.3 m step is climbed, a 1 m block is a separate floor.
    ASSERT_TRUE(mesh.bake({floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), floorBox({-5.f, 0.15f, 0.f}, {2.f, 0.15f, 2.f}),
                           floorBox({5.f, 0.5f, 0.f}, {2.f, 0.5f, 2.f})},
                          {}, error)) << error;
    std::vector<Vec3> corners;
    bool complete = false;
    ASSERT_TRUE(mesh.findPath({0.f, 0.f, -6.f}, {-5.f, 0.3f, 0.f}, corners, &complete));
    EXPECT_TRUE(complete);
    // The step's top is at 0.3 and the floor at 0, so 0.15 is halfway and tells the two apart.
    EXPECT_GT(corners.back().y, 0.15f) << "on the step, not the floor beside it";
    ASSERT_TRUE(mesh.findPath({0.f, 0.f, -6.f}, {5.f, 1.f, 0.f}, corners, &complete));
    EXPECT_FALSE(complete);
    // The floor and the step it connects to form one island, and the top of the 1 m block is the
    // other.
    EXPECT_EQ(mesh.stats().islands, 2);
}

}  // namespace
}  // namespace bp::test
