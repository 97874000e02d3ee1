/*
 * Loads scenes from JSON through a real engine and checks the mesh that navigation bakes from
 * their colliders, then runs frames to see objects move. Each test writes its objects into a scene
 * file, loads it, and queries the mesh or the components through the kept pointers. The cases
 * cover which colliders become floor, which carve it and which are ignored, and how agents deal
 * with a place they cannot reach. The last one checks that a physics body keeps up with an object
 * moved along a path.
 */
#include <gtest/gtest.h>

#include "NavFixture.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bp::test {
namespace {

// The game's set-up: physics first, then navigation baking from the colliders.
struct SceneBake : ::testing::Test {
    Registry registry;
    // Comes before the engine so that the folder outlives it and is removed last.
    SceneFolder folder;
    std::unique_ptr<Engine> engine;
    NavigationSystem* nav = nullptr;
    PhysicsWorld* physics = nullptr;

    SceneBake() {
        registerPhysicsTypes(registry);
        registerNavTypes(registry);
        EngineOptions o;
        o.assetDir = folder.root.string();
        engine = std::make_unique<Engine>(registry, o);
        auto p = std::make_unique<PhysicsWorld>();
        physics = p.get();
        engine->addSystem(std::move(p));
        // Built without a box source, unlike in NavFixture, so the boxes come from the scene's
        // colliders.
        auto n = std::make_unique<NavigationSystem>();
        nav = n.get();
        engine->addSystem(std::move(n));
    }
    // Pastes the text into a JSON array, so several objects need commas between them. A failed
    // ASSERT leaves only this function, and the calling test still carries on after it.
    void load(const std::string& objects) {
        folder.write("City", R"({"objects": [)" + objects + "]}");
        std::string error;
        ASSERT_TRUE(engine->loadSceneNow("City", error)) << error;
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s * 60.f)); i < n; ++i) engine->runFrame(kFrameSec);
    }
};

// Collider sizes are full lengths, not halves: a height of 1 centred at -0.5 puts the street's top
// at y = 0, and it reaches 15 m each way.
constexpr const char* kStreet =
    R"({"name": "Street", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30], "walkable": true}]})";

TEST_F(SceneBake, WalkableCollidersGiveFloorAndOtherStaticCollidersCarveIt) {
    load(std::string(kStreet) + R"(,
        {"name": "Shop", "position": [0, 1.5, 0], "scale": [16, 3, 1], "components": [{"type": "BoxCollider"}]},
        {"name": "Zone", "position": [-10, 1, 0], "components": [{"type": "BoxCollider", "size": [6, 2, 6], "isTrigger": true}]},
        {"name": "Crate", "position": [10, 0.5, 0], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "RigidBody"}]},
        {"name": "Off", "active": false, "position": [0, 0.5, -10], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
        {"name": "Walker", "position": [0, 0, -6], "components": [{"type": "NavAgent", "stoppingDistance": 0.5}]})");
    ASSERT_FALSE(nav->mesh().empty());
    EXPECT_EQ(nav->mesh().stats().islands, 1);
    // Where there is floor, the nearest point lies right at p. Where it was carved away, the
    // answer is pushed sideways by more than 5 cm. Height is ignored.
    auto floorAt = [&](Vec3 p) {
        const NavPoint n = nav->mesh().nearest(p, NavMesh::generousExtents());
        return n.valid() && flatDistance(n.position, p) < 0.05f;
    };
    EXPECT_FALSE(floorAt({3.f, 0.f, 0.f})) << "the shop (scaled box) stands on the street";
    EXPECT_TRUE(floorAt({-10.f, 0.f, 0.f})) << "a trigger blocks nothing";
    EXPECT_TRUE(floorAt({10.f, 0.f, 0.f})) << "a body that moves is no obstacle";
    EXPECT_TRUE(floorAt({0.f, 0.f, -10.f})) << "an inactive object is not there";

    NavAgent* a = engine->scene().findComponent<NavAgent>();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->setDestination({0.f, 0.f, 6.f}));
    float widest = 0.f;
    for (int f = 0; f < 60 * 15; ++f) {
        engine->runFrame(kFrameSec);
        // The shop spans x from -8 to 8 across the agent's way from z = -6 to 6. Ending near the
        // target is not enough, so the widest sideways position shows that it went round an end.
        widest = std::max(widest, std::fabs(a->transform().position().x));
    }
    EXPECT_GE(widest, 8.f);
    // The stopping distance of 0.5 plus 2 cm of slack.
    EXPECT_LE(flatDistance(a->transform().position(), {0.f, 0.f, 6.f}), 0.52f);
}

TEST_F(SceneBake, RoofOnAnUnwalkableBuildingIsItsOwnIsland) {
    load(std::string(kStreet) + R"(,
        {"name": "Tower", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "size": [8, 10, 8]},
            {"type": "BoxCollider", "center": [0, 4.95, 0], "size": [8, 0.1, 8], "walkable": true}]},
        {"name": "Gunman", "position": [6, 0, 6], "components": [{"type": "NavAgent"}]})");
    // The tower's walkable slab is centred at 5 + 4.95 = 9.95 and is 0.1 thick, so its top meets
    // the tower's own top at y = 10. The street and this roof make the two islands.
    EXPECT_EQ(nav->mesh().stats().islands, 2);
    const NavPoint roof = nav->mesh().nearest({0.f, 10.f, 0.f}, {1.f, 1.f, 1.f});
    ASSERT_TRUE(roof.valid());
    EXPECT_NEAR(roof.position.y, 10.f, 0.05f);
    NavAgent* a = engine->scene().findComponent<NavAgent>();
    // The hero on the roof: the gunman comes to the foot of the tower.
    ASSERT_TRUE(a->setDestination({0.f, 10.f, 0.f}));
    // The request is accepted although the roof is out of reach, and destination() gives the point
    // chosen instead of the one asked for. The tower's sides are 4 m from its centre, so the range
    // 4.4 to 5.4 means on the street just beside it.
    EXPECT_NEAR(a->destination().y, 0.f, 0.05f);
    EXPECT_GE(std::max(std::fabs(a->destination().x), std::fabs(a->destination().z)), 4.4f);
    EXPECT_LE(std::max(std::fabs(a->destination().x), std::fabs(a->destination().z)), 5.4f);
}

TEST_F(SceneBake, KinematicBodyOnAPathMoverFollowsItsObject) {
    load(R"({"name": "Route", "children": [{"name": "A", "position": [10, 0, 0]}]},
        {"name": "Bus", "components": [{"type": "BoxCollider", "size": [2, 2, 4]}, {"type": "RigidBody", "isKinematic": true},
            {"type": "PathMover", "path": "Route", "speed": 2}]})");
    seconds(1.f);
    auto* body = engine->scene().findComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    // From x = 0 towards A at x = 10, one second at speed 2 covers 2 m.
    EXPECT_NEAR(body->transform().position().x, 2.f, 0.05f);
    // At speed 2, a physics step of 0.02 s is worth 4 cm of travel, which is the most the body may
    // differ from its object, plus 1 mm for rounding.
    EXPECT_NEAR(body->position().x, body->transform().position().x, 2.f * 0.02f + 1e-3f) << "within a physics step of its object";
}

}  // namespace
}  // namespace bp::test
