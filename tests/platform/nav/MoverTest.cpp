/*
 * Moves objects along a path of points or at a constant velocity and compares their positions with
 * distances worked out by hand. Tests build a scene in code or from JSON, then step the engine
 * with frames() and seconds(), where a second is 60 frames. A mover travels speed times frame time
 * times the engine's time scale, so a scale of 0 stops it without pausing it. Positions that must
 * not change are compared exactly, while travelled ones get a small tolerance.
 */
#include <gtest/gtest.h>

#include "NavFixture.h"

namespace bp::test {
namespace {

struct Movers : NavFixture, ::testing::Test {
    Movers() : NavFixture(false) {}
    // A path object whose children are the points, in order.
    Object& path(std::initializer_list<Vec3> points) {
        Object& p = scene().createObject("Path");
        int i = 0;
        // The parent stays at the origin, so a point has the same position in the world as under
        // its parent.
        for (const Vec3& v : points) scene().createObject("P" + std::to_string(i++), &p).transform().setPosition(v);
        return p;
    }
    // The fields are set before a frame has run, so the mover's start-up already finds its path.
    // The start need not lie on the path; the mover then heads for its first target from wherever
    // it stands.
    PathMover& mover(Object& pathObject, Vec3 at, float speed, bool loop) {
        Object& o = scene().createObject("Car");
        o.transform().setPosition(at);
        PathMover& m = o.addComponent<PathMover>();
        m.path = &pathObject;
        m.speed = speed;
        m.loop = loop;
        return m;
    }
};

TEST_F(Movers, PauseAndResumeKeepThePositionAlongThePath) {
    Object& p = path({{0.f, 0.f, 0.f}, {10.f, 0.f, 0.f}, {10.f, 0.f, 10.f}});
    PathMover& m = mover(p, {0.f, 0.f, 0.f}, 2.f, false);
    Transform& t = m.transform();
    frames(1);  // start-up; the first frame moves it by one frame's worth
    seconds(1.f);
    const Vec3 before = t.position();
    // 61 frames of 1/60 s at 2 m/s: the start-up frame counts too, which adds the 2/60 m.
    EXPECT_NEAR(before.x, 2.f + 2.f / 60.f, 1e-3f);
    m.pause();
    EXPECT_TRUE(m.isPaused());
    seconds(3.f);
    EXPECT_EQ(t.position(), before) << "a pause has no time limit";
    m.resume();
    seconds(5.f);
    // 2 + 1/30 m before the pause and 10 m after: past the corner by 2 + 1/30 m.
    EXPECT_NEAR(t.position().x, 10.f, 1e-3f);
    EXPECT_NEAR(t.position().z, 2.f + 2.f / 60.f, 1e-3f);
    EXPECT_NEAR(m.distanceTravelled(), 12.f + 2.f / 60.f, 1e-3f);
    // Counted from 0: the mover has passed the corner, point 1, and is 2.03 m into the 10 m leg to
    // point 2.
    EXPECT_EQ(m.targetIndex(), 2);
    // Facing the direction of travel: +z after the corner.
    EXPECT_NEAR(glm::dot(t.forward(), kForward), 1.f, 1e-4f);
}

TEST_F(Movers, OnceStopsAtTheLastPointAndLoopGoesRoundAgain) {
    Object& p = path({{0.f, 0.f, 0.f}, {4.f, 0.f, 0.f}, {4.f, 0.f, 4.f}, {0.f, 0.f, 4.f}});
    // Both movers follow the same path object, so each has to keep its progress to itself.
    PathMover& once = mover(p, {0.f, 0.f, 0.f}, 4.f, false);
    PathMover& looping = mover(p, {0.f, 0.f, 0.f}, 4.f, true);
    seconds(3.5f);  // 14 m: the open path is 12 m long, the loop 16 m
    EXPECT_TRUE(once.isFinished());
    EXPECT_LT(glm::distance(once.transform().position(), Vec3(0.f, 0.f, 4.f)), 1e-3f);
    EXPECT_FALSE(looping.isFinished());
    // 12 m lead to the last point at (0, 0, 4) and 2 m more go down the closing side to z = 2. The
    // tolerance of 0.1 m leaves room for one frame's step, 4/60 = 0.067 m.
    EXPECT_NEAR(looping.transform().position().z, 2.f, 0.1f) << "on the closing side, heading back to the first point";
    EXPECT_NEAR(looping.transform().position().x, 0.f, 1e-3f);
    seconds(1.f);
    // 18 m in all: one lap of 16 m and 2 m along the first side.
    EXPECT_NEAR(looping.transform().position().x, 2.f, 0.1f) << "round the first point and on again";
    EXPECT_NEAR(looping.transform().position().z, 0.f, 1e-3f);
}

TEST_F(Movers, PathMoverIsStillAtTimeScaleZeroAndTurnsAtItsTurnSpeed) {
    Object& p = path({{0.f, 0.f, 10.f}, {10.f, 0.f, 10.f}});
    // Starts 10 m short of the first point, so that point is the corner where the mover turns from
    // +z to +x.
    PathMover& m = mover(p, {0.f, 0.f, 0.f}, 1.f, false);
    m.faceDirection = true;
    m.turnSpeed = 90.f;
    seconds(1.f);
    const Vec3 at = m.transform().position();
    engine->setTimeScale(0.f);
    seconds(2.f);
    EXPECT_EQ(m.transform().position(), at);
    engine->setTimeScale(1.f);
    seconds(10.f);  // at the corner after 10 m, then facing +x within a second
    // Takes the time in motion to 12.5 s. The corner comes at 10 s and a quarter turn at 90
    // degrees per second needs one more, so the turn is over with time to spare.
    seconds(1.5f);
    EXPECT_NEAR(glm::dot(m.transform().forward(), kRight), 1.f, 1e-3f);
}

TEST_F(Movers, PathWithoutPointsLeavesTheObjectAndSaysSo) {
    Object& empty = scene().createObject("Empty");
    PathMover& m = mover(empty, {1.f, 2.f, 3.f}, 3.f, true);
    PathMover& none = mover(empty, {1.f, 2.f, 3.f}, 3.f, true);
    // No path object at all must end in the same message as a path object without children.
    none.path = nullptr;
    seconds(1.f);
    EXPECT_EQ(m.transform().position(), Vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(none.transform().position(), Vec3(1.f, 2.f, 3.f));
    int warnings = 0;
    // A matching line adds 1. A message in each frame would give about 120 here, from two movers
    // over 60 frames.
    for (const auto& l : engine->log().lines()) warnings += l.find("the path has no points") != std::string::npos;
    EXPECT_EQ(warnings, 2) << "once per mover, not every frame";
}

TEST_F(Movers, ConstantMotionMovesAndTurnsInTheObjectsOwnAxes) {
    Object& o = scene().createObject("Wheel");
    o.transform().setEulerAngles({0.f, 90.f, 0.f});  // its forward is world +x
    ConstantMotion& c = o.addComponent<ConstantMotion>();
    c.velocity = {0.f, 0.f, 3.f};
    seconds(2.f);
    EXPECT_NEAR(o.transform().position().x, 6.f, 1e-3f);
    EXPECT_NEAR(o.transform().position().z, 0.f, 1e-3f);

    c.velocity = Vec3(0.f);
    c.angularVelocity = {0.f, 45.f, 0.f};
    seconds(2.f);
    // The 90 degrees it began with and 2 s at 45 degrees per second.
    EXPECT_NEAR(o.transform().eulerAngles().y, 180.f, 0.01f);

    // About its own axis: a roll of a yawed object stays a roll.
    c.angularVelocity = {0.f, 0.f, 30.f};
    seconds(1.f);
    const Vec3 e = o.transform().eulerAngles();
    EXPECT_NEAR(e.y, 180.f, 0.01f);
    EXPECT_NEAR(e.z, 30.f, 0.01f);
}

TEST_F(Movers, ConstantMotionIsStillAtTimeScaleZeroAndWhenDisabled) {
    Object& o = scene().createObject("Car");
    ConstantMotion& c = o.addComponent<ConstantMotion>();
    c.velocity = {0.f, 0.f, 5.f};
    c.angularVelocity = {0.f, 10.f, 0.f};
    seconds(1.f);
    const Vec3 p = o.transform().position();
    const Quat q = o.transform().rotation();
    engine->setTimeScale(0.f);
    seconds(2.f);
    EXPECT_EQ(o.transform().position(), p);
    EXPECT_EQ(o.transform().rotation(), q);
    engine->setTimeScale(1.f);
    c.setEnabled(false);
    seconds(2.f);
    EXPECT_EQ(o.transform().position(), p);
    c.setEnabled(true);
    seconds(1.f);
    // 5 m/s for a second while turning 10 degrees is a shallow arc with its ends about 4.99 m
    // apart, so more than 4 m means full speed again.
    EXPECT_GT(glm::distance(o.transform().position(), p), 4.f);
}

TEST_F(Movers, ScenesSetTheMoversFieldsByName) {
    std::string err;
    folder->write("Road", R"({"objects": [
        {"name": "Route", "children": [{"name": "A", "position": [0, 0, 5]}, {"name": "B", "position": [5, 0, 5]}]},
        {"name": "Bus", "components": [{"type": "PathMover", "path": "Route", "speed": 2.5, "loop": false,
             "faceDirection": false, "turnSpeed": 30, "startIndex": 1, "paused": true}]},
        {"name": "Fan", "components": [{"type": "ConstantMotion", "velocity": [1, 0, 0], "angularVelocity": [0, 0, 90]}]}]})");
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Road", error)) << error;
    auto* bus = scene().findComponent<PathMover>();
    auto* fan = scene().findComponent<ConstantMotion>();
    ASSERT_TRUE(bus && fan);
    // The scene file gives the path as a name; loading must turn it into the object itself.
    EXPECT_EQ(bus->path.get(), scene().find("Route"));
    EXPECT_FLOAT_EQ(bus->speed, 2.5f);
    EXPECT_FALSE(bus->loop);
    EXPECT_FALSE(bus->faceDirection);
    EXPECT_FLOAT_EQ(bus->turnSpeed, 30.f);
    EXPECT_TRUE(bus->paused);
    EXPECT_EQ(fan->angularVelocity, Vec3(0.f, 0.f, 90.f));
    seconds(1.f);
    EXPECT_EQ(bus->transform().position(), Vec3(0.f)) << "starts paused";
    // Scripts drive it through the registry.
    const TypeInfo* type = registry.find("PathMover");
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(Registry::callOperation(*bus, *type->operation("resume"), Value(), nullptr, err)) << err;
    seconds(1.f);
    // startIndex 1: straight for B.
    EXPECT_NEAR(glm::distance(bus->transform().position(), Vec3(5.f, 0.f, 5.f)), std::sqrt(50.f) - 2.5f, 1e-3f);
    Value finished;
    ASSERT_TRUE(Registry::callOperation(*bus, *type->operation("isFinished"), Value(), &finished, err)) << err;
    EXPECT_FALSE(finished.asBool());
}

}  // namespace
}  // namespace bp::test
