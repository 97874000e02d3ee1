/*
 * Walks single agents and small groups over meshes baked from a few boxes, and checks where they
 * go, how they move and when they stop. A test sets up the boxes and agents, then calls bake() or
 * loads a scene, which bakes as well; after that it gives a destination, steps frames and reads
 * position, velocity and path state. The boxes have to be in place before the bake, since the mesh
 * is made from them then. setDestination() moves an unreachable goal to the nearest point the
 * agent can get to, and destination() returns that point, so several tests compare with it and not
 * with the goal they asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavFixture.h"

namespace bp::test {
namespace {

// A 30 x 30 m street with a 16 m wall across it between the agent and its goal.
struct WallStreet : NavFixture, ::testing::Test {
    WallStreet() {
        // Boxes are given by centre and half size: the floor's top lies at y = 0, and the wall
        // covers x from -8 to 8, z from -0.5 to 0.5 and y from 0 to 3.
        boxes = {floorBox({0.f, -0.5f, 0.f}, {15.f, 0.5f, 15.f}), wallBox({0.f, 1.5f, 0.f}, {8.f, 1.5f, 0.5f})};
    }
    // Looks at the plan only, so a point above the wall counts as inside too.
    static bool insideWall(Vec3 p) { return std::fabs(p.x) < 8.f && std::fabs(p.z) < 0.5f; }
};

TEST_F(WallStreet, AgentWalksRoundTheWallAndStopsWithinItsStoppingDistance) {
    for (const float stopping : {0.f, 1.5f, 3.f}) {
        SCOPED_TRACE(stopping);
        // Each round needs a new walker at the start. The one from the round before is destroyed,
        // and a frame is run before another of the same name is made.
        Object* old = scene().find("Walker");
        if (old) scene().destroy(*old);
        frames(1);
        NavAgent& a = agent("Walker", {0.f, 0.f, -6.f});
        a.stoppingDistance = stopping;
        bake();
        const Vec3 goal{0.f, 0.f, 6.f};
        ASSERT_TRUE(a.setDestination(goal));
        EXPECT_TRUE(a.hasPath());
        // The end position alone would not show a short cut through the wall, so the widest x and
        // any point inside the wall are gathered on the way.
        float widest = 0.f;
        bool throughWall = false;
        // Ends as soon as the path is used up, but runs at least five frames and at most 20 s.
        for (int f = 0; f < 60 * 20 && (a.hasPath() || f < 5); ++f) {
            frames(1);
            const Vec3 p = a.transform().position();
            widest = std::max(widest, std::fabs(p.x));
            throughWall |= insideWall(p);
        }
        const Vec3 end = a.transform().position();
        EXPECT_FALSE(throughWall);
        EXPECT_GE(widest, 8.f) << "went round the end of the wall";
        EXPECT_FALSE(a.hasPath()) << "arrived within 20 s";
        // For a stopping distance of 1.5 m the walker has to end between 1.15 and 1.52 m from the
        // goal. For 0 the upper limit is 0.07 m and the lower one is negative, so it always holds.
        EXPECT_LE(flatDistance(end, goal), std::max(stopping, 0.05f) + 0.02f);
        EXPECT_GE(flatDistance(end, goal), stopping - 0.35f) << "stops near the stopping distance, not on the goal";
        EXPECT_NEAR(end.y, 0.f, 0.2f);
        EXPECT_LE(a.remainingDistance(), std::max(stopping, 0.05f) + 0.02f);
        EXPECT_LT(glm::length(a.velocity()), 1e-3f);
        // Standing there, it stays.
        seconds(1.f);
        EXPECT_LT(glm::distance(a.transform().position(), end), 1e-3f);
    }
}

TEST_F(WallStreet, AgentSpeedAccelerationAndTurningFollowItsFields) {
    NavAgent& a = agent("Walker", {-10.f, 0.f, -10.f}, 180.f);  // facing -z, away from the goal
    a.speed = 2.f;
    a.acceleration = 4.f;
    a.angularSpeed = 90.f;
    bake();
    ASSERT_TRUE(a.setDestination({10.f, 0.f, -10.f}));
    seconds(0.2f);
    // 4 m/s² for 0.2 s gives 0.8 m/s; the 0.1 on top allows for stepping.
    EXPECT_LE(glm::length(a.velocity()), 4.f * 0.2f + 0.1f) << "limited by the acceleration";
    // Full speed is reached after 0.5 s. At 1.5 s the agent has gone about 2.5 of its 20 m, so it
    // is not slowing down for the goal yet.
    seconds(1.3f);
    EXPECT_NEAR(glm::length(a.velocity()), 2.f, 0.05f) << "reaches its speed and keeps to it";
    // Turning from 180 to 90 degrees of yaw takes one second at 90 deg/s.
    const float yaw = a.transform().eulerAngles().y;
    EXPECT_NEAR(yaw, 90.f, 1.f);
    EXPECT_NEAR(a.transform().eulerAngles().x, 0.f, 1e-3f);
}

TEST_F(WallStreet, DestinationOffTheMeshGoesToTheNearestReachablePoint) {
    NavAgent& a = agent("Walker", {0.f, 0.f, -6.f});
    bake();
    // Inside the wall and high above it, as a flying hero would be.
    ASSERT_TRUE(a.setDestination({3.f, 12.f, 0.3f}));
    const Vec3 d = a.destination();
    EXPECT_FALSE(insideWall(d));
    EXPECT_NEAR(d.x, 3.f, 0.3f);
    // The target's z of 0.3 is nearer the face at 0.5 than the one at -0.5, and the agent's radius
    // moves the point on to about 1. That is the far side from the walker, which has to go round
    // the wall to reach it.
    EXPECT_NEAR(d.z, 1.f, 0.25f) << "the wall's side nearer the target, less the agent radius";
    EXPECT_NEAR(d.y, 0.f, 0.05f) << "on the street, under the target";
    seconds(15.f);
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(flatDistance(a.transform().position(), d), 0.1f);
}

TEST_F(WallStreet, StopHoldsTheAgentAndResumeGoesOnToTheSameDestination) {
    NavAgent& a = agent("Walker", {-10.f, 0.f, -10.f});
    bake();
    ASSERT_TRUE(a.setDestination({10.f, 0.f, -10.f}));
    seconds(2.f);
    const Vec3 held = a.transform().position();
    EXPECT_GT(held.x, -6.f);
    a.stop();
    EXPECT_TRUE(a.isStopped);
    seconds(2.f);
    EXPECT_LT(glm::distance(a.transform().position(), held), 1e-4f);
    // Velocity is exactly zero while held, not merely small, so code that reads it sees a standing
    // agent.
    EXPECT_EQ(a.velocity(), Vec3(0.f));
    EXPECT_TRUE(a.hasPath()) << "a stopped agent keeps its path";

    // Time scale 0 freezes a walking agent just the same.
    a.resume();
    // Gets the agent moving again first; freezing one that stands still would show nothing.
    seconds(0.5f);
    engine->setTimeScale(0.f);
    const Vec3 frozen = a.transform().position();
    seconds(2.f);
    // Compared exactly: with no game time passing, the position may not change by even a rounding
    // error.
    EXPECT_EQ(a.transform().position(), frozen);
    engine->setTimeScale(1.f);
    seconds(10.f);
    EXPECT_LT(flatDistance(a.transform().position(), {10.f, 0.f, -10.f}), 0.1f);
}

TEST_F(WallStreet, StoppedAgentLeavesItsObjectToGameCodeAndFollowsATeleportAfterwards) {
    NavAgent& a = agent("Walker", {-10.f, 0.f, -10.f});
    bake();
    a.stop();
    // A dead enemy sinking into the ground: the agent does not pull it back up.
    for (int i = 0; i < 60; ++i) {
        a.transform().translate({0.f, -1.f / 60.f, 0.f});
        // A frame after each small move gives the agent a chance to write its own position back;
        // after 60 of them the object must be the whole 1 m down.
        frames(1);
    }
    EXPECT_NEAR(a.transform().position().y, -1.f, 1e-3f);

    // Put somewhere else by hand, a walking agent goes on from there.
    a.resume();
    // Moved from the street's other end, with no frame between this and the new destination. One
    // frame later x must still be near 10, so the walk starts from where the object was put and
    // not from where the agent last stood.
    a.transform().setPosition({10.f, 0.f, 10.f});
    ASSERT_TRUE(a.setDestination({10.f, 0.f, 5.f}));
    frames(1);
    EXPECT_NEAR(a.transform().position().x, 10.f, 0.1f);
    seconds(5.f);
    EXPECT_LT(flatDistance(a.transform().position(), {10.f, 0.f, 5.f}), 0.1f);
}

TEST_F(WallStreet, SeveralAgentsSentToOnePointDoNotStandInsideEachOther) {
    std::vector<NavAgent*> crowd;
    // The starts are 2 m apart, from x = -12 to -2, so nobody overlaps before the walk begins.
    for (int i = 0; i < 6; ++i) crowd.push_back(&agent("A" + std::to_string(i), {-12.f + 2.f * float(i), 0.f, -10.f}));
    bake();
    EXPECT_EQ(nav->agentCount(), 6);
    for (NavAgent* a : crowd) {
        a->stoppingDistance = 1.f;
        ASSERT_TRUE(a->setDestination({0.f, 0.f, 8.f}));
    }
    seconds(20.f);
    for (std::size_t i = 0; i < crowd.size(); ++i)
        for (std::size_t j = i + 1; j < crowd.size(); ++j)
            EXPECT_GT(flatDistance(crowd[i]->transform().position(), crowd[j]->transform().position()), 0.7f) << i << " " << j;
    // The limit is well above the stopping distance of 1 m because those who arrive first keep the
    // later ones further out.
    for (NavAgent* a : crowd) EXPECT_LT(flatDistance(a->transform().position(), {0.f, 0.f, 8.f}), 3.5f);
}

TEST_F(WallStreet, SameStartsGiveTheSameWalk) {
    // Clears the scene and runs a frame before each walk, so that nothing of the first is left for
    // the second. The two agents are sent to opposite corners behind the wall, which brings their
    // avoidance of each other into the comparison.
    auto run = [this] {
        for (const auto& r : scene().roots()) scene().destroy(*r);
        frames(1);
        NavAgent& a = agent("A", {-5.f, 0.f, -6.f});
        NavAgent& b = agent("B", {5.f, 0.f, -6.f});
        bake();
        a.setDestination({5.f, 0.f, 6.f});
        b.setDestination({-5.f, 0.f, 6.f});
        seconds(3.f);
        return std::make_pair(a.transform().position(), b.transform().position());
    };
    const auto first = run();
    const auto second = run();
    // Exact equality is meant: a tolerance would hide a step that depends on something other than
    // the starting state.
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

TEST_F(WallStreet, DisabledOrDestroyedAgentsLeaveTheCrowd) {
    NavAgent& a = agent("A", {-5.f, 0.f, -6.f});
    agent("B", {5.f, 0.f, -6.f});
    bake();
    EXPECT_EQ(nav->agentCount(), 2);
    // Disabling takes the agent out of the crowd at once and enabling puts it back at once, with
    // no frame needed; after destroy() the count is read only once a frame has run.
    a.setEnabled(false);
    EXPECT_EQ(nav->agentCount(), 1);
    // Returns false since the agent is not in the crowd, yet the goal is kept and a path follows
    // within two frames of enabling.
    EXPECT_FALSE(a.setDestination({0.f, 0.f, 6.f}));
    a.setEnabled(true);
    EXPECT_EQ(nav->agentCount(), 2);
    frames(2);
    EXPECT_TRUE(a.hasPath()) << "the destination asked for while disabled is taken up";
    scene().destroy(a.object());
    frames(1);
    EXPECT_EQ(nav->agentCount(), 1);
}

TEST_F(WallStreet, ManyAgentsGrowTheCrowd) {
    bake();
    // These agents are created after the bake and still join straight away. They stand in three
    // rows 1 m apart, with 0.84 m between neighbours in a row.
    for (int i = 0; i < 100; ++i) agent("A" + std::to_string(i), {-14.f + 0.28f * float(i), 0.f, -12.f + float(i % 3)});
    EXPECT_EQ(nav->agentCount(), 100);
    frames(3);
}

TEST_F(WallStreet, ChaserGivenTheHerosPositionEveryFrameKeepsItsStoppingDistance) {
    // Replaces the fixture's street by an 80 m one without the wall. The hero walks 1.5 m/s for 20
    // s, from x = -20 to 10, and so stays on it.
    boxes = {floorBox({0.f, -0.5f, 0.f}, {40.f, 0.5f, 15.f})};
    NavAgent& enemy = agent("Enemy", {-30.f, 0.f, -8.f});
    enemy.stoppingDistance = 2.f;
    bake();
    Vec3 hero{-20.f, 0.f, 0.f};
    float closest = 1e9f;
    for (int f = 0; f < 60 * 20; ++f) {
        hero.x += 1.5f / 60.f;  // the hero walks on
        // A new goal in each frame must not start the walk afresh, or the agent would never get up
        // to speed.
        ASSERT_TRUE(enemy.setDestination(hero));
        frames(1);
        // The enemy starts over 12 m behind; the first 10 s are left out so that only the steady
        // chase is measured.
        if (f > 60 * 10) closest = std::min(closest, flatDistance(enemy.transform().position(), hero));
    }
    const float gap = flatDistance(enemy.transform().position(), hero);
    EXPECT_LT(gap, 2.6f) << "keeps up";
    EXPECT_GT(closest, 1.5f) << "does not run into the hero";
    EXPECT_NEAR(glm::length(enemy.velocity()), 1.5f, 0.3f) << "walks at the hero's pace, not stop-and-go";
    // The hero stops: the enemy comes to rest at its stopping distance.
    for (int f = 0; f < 120; ++f) {
        // The goal is still given in each frame, now unchanged: an agent already within its
        // stopping distance must not take up a path again.
        enemy.setDestination(hero);
        frames(1);
    }
    EXPECT_NEAR(flatDistance(enemy.transform().position(), hero), 2.f, 0.1f);
    EXPECT_LT(glm::length(enemy.velocity()), 1e-3f);
    EXPECT_FALSE(enemy.hasPath());
}

TEST_F(WallStreet, LoadingAnotherSceneBakesItsMeshAndDropsTheOldAgents) {
    folder->write("One", R"({"objects": [{"name": "A", "components": [{"type": "NavAgent"}]},
                                       {"name": "B", "position": [3, 0, 3], "components": [{"type": "NavAgent"}]}]})");
    folder->write("Two", R"({"objects": [{"name": "C", "position": [20, 0, 0], "components": [{"type": "NavAgent"}]}]})");
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("One", error)) << error;
    // No bake() here: loading the scene makes the mesh and puts its agents into the crowd before
    // loadSceneNow() returns.
    EXPECT_EQ(nav->agentCount(), 2);
    frames(2);
    // Changed before the load, because that is when the boxes are read. The new floor runs from x
    // = 15 to 25, beyond the old one's edge at 15.
    boxes = {floorBox({20.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})};
    ASSERT_TRUE(engine->loadSceneNow("Two", error)) << error;
    // One and not three: the first scene's agents have left by the time the load returns.
    EXPECT_EQ(nav->agentCount(), 1);
    NavAgent* c = scene().findComponent<NavAgent>();
    ASSERT_TRUE(c && c->isOnNavMesh());
    ASSERT_TRUE(c->setDestination({30.f, 0.f, 0.f}));
    EXPECT_NEAR(c->destination().x, 24.4f, 0.25f) << "the new street ends at x = 25";
    seconds(3.f);
    EXPECT_LT(flatDistance(c->transform().position(), c->destination()), 0.1f);
}

TEST_F(WallStreet, ScriptsSendAnAgentToAnObjectAndReadItsState) {
    std::string err;
    NavAgent& a = agent("Walker", {-10.f, 0.f, -10.f});
    a.baseOffset = 1.f;  // a body whose pivot is at its waist
    scene().createObject("Bench").transform().setPosition({-10.f, 0.f, -4.f});
    bake();
    EXPECT_NEAR(a.transform().position().y, 1.f, 0.02f) << "put on the mesh at load, raised by baseOffset";
    const TypeInfo* type = registry.find("NavAgent");
    ASSERT_NE(type, nullptr);
    // Scripts and scene files reach these by name, so renaming a field in the code breaks them.
    for (const char* f : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height", "baseOffset",
                          "updateRotation", "isStopped"})
        EXPECT_NE(type->field(f), nullptr) << f;
    // The operation takes the name of an object and walks to where it stands; the bench is 6 m
    // away, which is what remainingDistance gives less the little walked in two frames.
    ASSERT_TRUE(Registry::callOperation(a, *type->operation("setDestinationTo"), Value("Bench"), nullptr, err)) << err;
    Value remaining;
    frames(2);
    ASSERT_TRUE(Registry::callOperation(a, *type->operation("remainingDistance"), Value(), &remaining, err)) << err;
    EXPECT_NEAR(remaining.asNumber(), 6.f, 0.2f);
    seconds(4.f);
    EXPECT_LT(flatDistance(a.transform().position(), {-10.f, 0.f, -4.f}), 0.1f);
    // The offset is kept along the walk and not only when the agent is first placed.
    EXPECT_NEAR(a.transform().position().y, 1.f, 0.02f);
    Value moving;
    ASSERT_TRUE(Registry::callOperation(a, *type->operation("hasPath"), Value(), &moving, err)) << err;
    EXPECT_FALSE(moving.asBool());

    // Nonsense in, nothing out.
    ASSERT_TRUE(Registry::callOperation(a, *type->operation("setDestinationTo"), Value("Nowhere"), nullptr, err)) << err;
    // A coordinate that is not a number is refused before it can reach the agent's position, where
    // it would spread to whatever is computed from it.
    EXPECT_FALSE(a.setDestination({std::nanf(""), 0.f, 0.f}));
    frames(10);
    EXPECT_LT(flatDistance(a.transform().position(), {-10.f, 0.f, -4.f}), 0.1f);
    bool said = false;
    for (const auto& l : engine->log().lines()) said |= l.find("no object named \"Nowhere\"") != std::string::npos;
    EXPECT_TRUE(said);
}

struct Islands : NavFixture, ::testing::Test {
    // Two platforms with a 4 m gap between x = 5 and x = 9.
    Islands() { boxes = {floorBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f}), floorBox({14.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})}; }
};

TEST_F(Islands, DestinationOnAnotherIslandGivesTheNearestReachablePoint) {
    NavAgent& a = agent("Walker", {-2.f, 0.f, -2.f});
    bake();
    ASSERT_EQ(nav->mesh().stats().islands, 2);
    ASSERT_TRUE(a.setDestination({14.f, 0.f, 3.f}));
    const Vec3 d = a.destination();
    // The goal keeps its z of 3 while x is pulled back to the platform's edge at 5, less room for
    // the agent's radius.
    EXPECT_NEAR(d.x, 4.4f, 0.25f) << "the near edge of the agent's own platform";
    EXPECT_NEAR(d.z, 3.f, 0.25f);
    seconds(8.f);
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(flatDistance(a.transform().position(), d), 0.1f);
    EXPECT_LT(a.transform().position().x, 5.f) << "never left its island";
}

TEST_F(Islands, NoMeshMeansNoWalkAndAMessage) {
    // The same shape as a floor, but a wall box gives nothing to walk on, so the bake ends with an
    // empty mesh.
    boxes = {wallBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})};
    NavAgent& a = agent("Walker", {0.f, 0.f, 0.f});
    bake();
    EXPECT_TRUE(nav->mesh().empty());
    EXPECT_FALSE(a.setDestination({1.f, 0.f, 1.f}));
    frames(10);
    EXPECT_EQ(a.transform().position(), Vec3(0.f));
    EXPECT_FALSE(a.isOnNavMesh());
}

TEST(NavigationSettings, SceneSettingsSetTheBake) {
    NavFixture f;
    f.boxes = {floorBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})};
    f.folder->write("Street", R"({"objects": [{"name": "Walker", "position": [0, 0, 0],
        "components": [{"type": "NavAgent", "speed": 2, "stoppingDistance": 1}]}],
        "settings": {"navigation": {"agentRadius": 0.3, "cellSize": 0.25}}})");
    std::string error;
    ASSERT_TRUE(f.engine->loadSceneNow("Street", error)) << error;
    EXPECT_FLOAT_EQ(f.nav->settings().agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(f.nav->settings().cellSize, 0.25f);
    // Not named in the scene, so it keeps its default; a scene needs to give only what it changes.
    EXPECT_FLOAT_EQ(f.nav->settings().maxSlope, 45.f);
    bool baked = false;
    for (const std::string& l : f.engine->log().lines())
        baked |= l.find("navigation: baked") != std::string::npos && l.find("polygons") != std::string::npos;
    EXPECT_TRUE(baked) << "bake time and polygon count go to the log";
    NavAgent* a = f.scene().findComponent<NavAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 2.f);
    EXPECT_TRUE(a->isOnNavMesh());
    // The agent radius of 0.3 m lets it walk to 0.3 m from the edge.
    ASSERT_TRUE(a->setDestination({10.f, 0.f, 0.f}));
    // The edge at 5 less the scene's radius of 0.3 gives 4.7.
    EXPECT_NEAR(a->destination().x, 4.7f, 0.25f);
}

// A setting the bake cannot use is refused with the scene's file and line, as a bad
// field is; the scene does not load half-way without its mesh.
TEST(NavigationSettings, BadSettingsRefuseTheSceneAtTheirLine) {
    // `settings` is the text put inside the scene's "settings" object, `said` the message expected
    // right after the file's path.
    struct Case { const char* settings; const char* said; };
    const Case cases[] = {
        {"\"navigation\": {\n\"cellSize\": 0}", ":3: settings \"navigation\": \"cellSize\" must be a number from 0.01 to 10 m, found 0"},
        {"\"navigation\": {\n\"cellSize\": -1}", ":3: settings \"navigation\": \"cellSize\" must be a number from 0.01 to 10 m"},
        {"\"navigation\": {\n\"cellSize\": 1e30}", ":3: settings \"navigation\": \"cellSize\" must be a number from 0.01 to 10 m"},
        {"\"navigation\": {\"cellSize\": 0.3,\n\"agentRadius\": -5}", ":3: settings \"navigation\": \"agentRadius\" must be a number from 0 to 10 m"},
        {"\"navigation\": {\n\"maxSlope\": -5}", ":3: settings \"navigation\": \"maxSlope\" must be a number between 0 and 90 degrees"},
        {"\"navigation\": {\n\"maxSlope\": 90}", ":3: settings \"navigation\": \"maxSlope\" must be a number between 0 and 90"},
        {"\"navigation\": {\n\"maxSlope\": \"steep\"}", ":3: settings \"navigation\": \"maxSlope\" must be a number between 0 and 90 degrees, found \"steep\""},
        {"\"navigation\": {\n\"agentHeight\": 0}", ":3: settings \"navigation\": \"agentHeight\" must be a number above 0"},
        {"\"navigation\": {\n\"maxClimb\": 1e300}", ":3: settings \"navigation\": \"maxClimb\" must be a number from 0 to 10 m"},
        {"\"navigation\": {\n\"agentSize\": 2}", ":3: settings \"navigation\": unknown key \"agentSize\""},
        {"\"navigation\":\n 4", ":3: settings \"navigation\": expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        NavFixture f;
        f.boxes = {floorBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})};
        f.folder->write("Street", std::string("{\"objects\": [{\"name\": \"Walker\"}],\n\"settings\": {") + c.settings + "}}");
        std::string error;
        EXPECT_FALSE(f.engine->loadSceneNow("Street", error));
        EXPECT_NE(error.find((f.folder->root / "scenes" / "Street.json").string() + c.said), std::string::npos) << error;
        // Not even the valid "Walker" is created: a refused scene leaves nothing behind.
        EXPECT_TRUE(f.scene().roots().empty());
    }
}

TEST(NavigationSettings, RebakeAtTheFirstStepPicksUpFloorsSwitchedOnAtStartUp) {
    NavFixture f;
    f.boxes = {floorBox({0.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f})};
    NavAgent& a = f.agent("Walker", {0.f, 0.f, 0.f});
    f.bake();
    const int before = f.nav->mesh().stats().polygons;
    // Level set-up switches a second street on in its start-up.
    f.boxes.push_back(floorBox({10.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f}));
    // The mesh still ends at x = 5, so for now the goal is cut short there, though the second
    // floor already lies beyond it.
    ASSERT_TRUE(a.setDestination({12.f, 0.f, 0.f}));
    EXPECT_LT(a.destination().x, 5.f);
    f.frames(2);
    EXPECT_GT(f.nav->mesh().stats().polygons, before);
    // The two floors meet at x = 5 and become one island, which opens the way to the goal first
    // asked for.
    EXPECT_EQ(f.nav->mesh().stats().islands, 1);
    f.seconds(6.f);
    EXPECT_LT(flatDistance(a.transform().position(), {12.f, 0.f, 0.f}), 0.1f) << "the destination was worked out again";
}

}  // namespace
}  // namespace bp::test
