// What a level does round the player's way: it holds its moving parts until the
// player has control (the briefing up, then sent away), leads the arrows point by
// point round what closes the road, and keeps the town's objects that would cross it
// switched off while it plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/nav/PathMover.h"
#include "platform/ui/Canvas.h"
#include "world/ArrowRoute.h"
#include "world/HoldUntilControl.h"
#include "world/StandDown.h"
#include "world/Traffic.h"

namespace bp::test {
namespace {

class LevelStartAndRoute : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// A level with the player's car, two traffic cars on a road and a parked body the
// scene made kinematic, all held; the dialog drawn on a canvas of its own, as in the
// gameplay scene, so that sending it away takes it off the screen.
struct HeldLevel {
    WorldFixture f{WorldOptions{9}};
    Object* road = nullptr;
    Object* car = nullptr;
    Object* parked = nullptr;
    struct TrafficCar {
        Object* object;
        PathMover* mover;
        ConstantMotion* wheel;
        Traffic* traffic;
        bool moving() const { return !mover->paused && wheel->enabled(); }
    };
    TrafficCar a{}, b{};
    HoldUntilControl* hold = nullptr;

    HeldLevel() {
        f.dialog->addComponent<Canvas>();
        road = &f.make("Road");
        f.make("P0", "Untagged", road).transform().setLocalPosition(Vec3(0.f, 0.f, 500.f));
        car = &f.make("Car", "playerCar");
        f.make("Seat", "Player", car);
        car->addComponent<RigidBody>().useGravity = false;
        parked = &f.make("Parked");
        parked->addComponent<RigidBody>().isKinematic = true;
        a = trafficCar("CarA", 0.f);
        b = trafficCar("CarB", 20.f);
        Object& level = f.make("Level");
        hold = &level.addComponent<HoldUntilControl>();
        hold->gpm = f.gpm;
        hold->held = {car, a.object, b.object, parked};
    }
    TrafficCar trafficCar(const std::string& name, float z) {
        Object& o = f.make(name, "Enemy");
        o.transform().setLocalPosition(Vec3(10.f, 0.f, z));
        o.addComponent<RigidBody>().isKinematic = true;
        auto& m = o.addComponent<PathMover>();
        m.path = road;
        m.speed = 7.f;
        auto& t = o.addComponent<Traffic>();
        auto& w = f.make("Wheel", "Untagged", &o).addComponent<ConstantMotion>();
        w.angularVelocity = Vec3(360.f, 0.f, 0.f);
        return {&o, &m, &w, &t};
    }
    bool carHeld() const { return car->getComponent<RigidBody>()->isKinematic; }
    void briefingUp() { f.dialog->setActive(true); }
    void briefingAway() { f.gpm->dialogScript->hideDialog(); }
};

TEST_F(LevelStartAndRoute, TheLevelWaitsThroughTheBriefingAndLetsGoWhenTheControlsAreBack) {
    HeldLevel l;
    l.f.go();
    l.f.frames(1);
    EXPECT_TRUE(l.hold->holding());
    EXPECT_TRUE(l.carHeld());
    EXPECT_FALSE(l.a.moving());
    const float timeAtStart = l.f.timer->timeLeft;

    // Before the briefing has come up the controls are on screen, and that is no
    // control yet: nothing lets go.
    l.f.frames(5);
    EXPECT_TRUE(l.hold->holding());

    l.briefingUp();
    l.f.frames(1);
    ASSERT_FALSE(l.f.mainCanvas->activeSelf()) << "the briefing hides the controls";
    const double t0 = l.f.now();
    l.f.runFor(t0, 30.0);
    EXPECT_TRUE(l.carHeld());
    EXPECT_FALSE(l.a.moving());
    EXPECT_FLOAT_EQ(l.a.mover->distanceTravelled(), 0.f);
    EXPECT_LT(l.f.timer->timeLeft, timeAtStart - 29.f) << "the mission clock is not held";

    // Meanwhile the player walks in front of car B (the town's rules halt it).
    l.f.enter(*l.b.object, *l.f.hero);
    ASSERT_TRUE(l.b.traffic->isStopped);

    l.briefingAway();
    const double t1 = l.f.now();
    l.f.runFor(t1, 0.85);
    EXPECT_TRUE(l.hold->holding()) << "the controls come back 0.9 s after the briefing goes";
    l.f.runFor(t1, 0.95);
    ASSERT_TRUE(l.f.mainCanvas->activeSelf());
    l.f.frames(1);
    EXPECT_FALSE(l.hold->holding());
    EXPECT_FALSE(l.carHeld());
    EXPECT_TRUE(l.a.moving());
    EXPECT_TRUE(l.parked->getComponent<RigidBody>()->isKinematic) << "what the scene made kinematic stays so";
    EXPECT_TRUE(l.b.traffic->isStopped);
    EXPECT_FALSE(l.b.moving()) << "a car the traffic rules halted stays halted";
    l.f.frames(30);
    EXPECT_GT(l.a.mover->distanceTravelled(), 2.f);

    // Held once: the next prompt that hides the controls holds nothing.
    l.f.gpm->dialogScript->showObjectiveBox("Now Drop the Injured Civilian to Hospital!");
    l.f.frames(2);
    EXPECT_FALSE(l.carHeld());
    EXPECT_TRUE(l.a.moving());
}

// A road closed at z 50..60 on the right-hand lane: the route goes up the lane, across
// to the left one beside the closure and back.
struct RoutedLevel {
    WorldFixture f{WorldOptions{9}};
    Object* car = nullptr;
    Object* path = nullptr;
    Object* goal = nullptr;
    Object* other = nullptr;  // something else that points the arrows at itself
    ArrowRoute* route = nullptr;
    std::vector<Object*> points;

    explicit RoutedLevel(std::vector<Vec3> way = {Vec3(2.5f, 0.f, 40.f), Vec3(-2.5f, 0.f, 55.f), Vec3(2.5f, 0.f, 70.f)},
                         Vec3 end = Vec3(0.f, 0.f, 200.f)) {
        car = &f.make("Car", "playerCar");
        path = &f.make("Route");
        for (const Vec3& p : way) {
            Object& o = f.make("Point" + std::to_string(points.size()), "Untagged", path);
            o.transform().setLocalPosition(p);
            points.push_back(&o);
        }
        goal = &f.make("Goal");
        goal->transform().setLocalPosition(end);
        other = &f.make("Other");
        route = &f.make("Level").addComponent<ArrowRoute>();
        route->gpm = f.gpm;
        route->follower = car;
        route->path = path;
        route->goal = goal;
        route->reachRadius = 6.f;
    }
    void carAt(float x, float z) {
        car->transform().setPosition(Vec3(x, 0.f, z));
        f.frames(1);
    }
    bool arrowsAt(const Object* o) const {
        for (Object* a : f.arrows)
            if (a->getComponent<MyLookAt>()->target.get() != o) return false;
        return true;
    }
};

TEST_F(LevelStartAndRoute, TheArrowsLeadPointByPointRoundTheClosureThenToTheGoal) {
    RoutedLevel r;
    r.car->transform().setLocalPosition(Vec3(2.5f, 0.f, 0.f));
    r.f.go();
    r.f.frames(1);
    EXPECT_TRUE(r.arrowsAt(r.points[0]));

    // Whatever points the arrows at itself while the way goes on, the route has them back.
    MyLookAt::retarget(r.f.gpm->arrow, r.other);
    r.f.frames(1);
    EXPECT_TRUE(r.arrowsAt(r.points[0]));

    struct Step {
        float x, z;
        int next;
        const char* why;
    };
    const Step steps[] = {
        {2.5f, 30.f, 0, "short of the first point, outside its reach"},
        {2.5f, 35.f, 1, "within reach of the first point"},
        {-2.5f, 45.f, 1, "on the left lane, short of the point beside the closure"},
        {-4.5f, 62.f, 2, "past the point beside the closure, wide of it and out of its reach"},
        {-1.5f, 64.f, 2, "crossing back, short of the third point"},
        {9.f, 71.f, 3, "past the third point on the far side"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        r.carAt(s.x, s.z);
        EXPECT_EQ(r.route->nextPoint(), s.next);
        EXPECT_TRUE(r.arrowsAt(s.next < 3 ? r.points[static_cast<std::size_t>(s.next)] : r.goal));
    }

    // The way is done: the arrows are left to whoever points them next.
    MyLookAt::retarget(r.f.gpm->arrow, r.other);
    r.carAt(2.5f, 100.f);
    EXPECT_TRUE(r.arrowsAt(r.other));
}

// The road runs east to a gate and the goal lies north through it; a driver who left
// the road early and crossed the lawn towards the gate is nearer the goal than the
// road's point is: the arrows lead him on to the goal, not back to the road.
TEST_F(LevelStartAndRoute, AFollowerWhoCutsTheCornerIsLedOnNotBack) {
    RoutedLevel r({Vec3(70.f, 0.f, 10.f)}, Vec3(70.f, 0.f, 40.f));
    r.f.go();
    r.f.frames(1);
    EXPECT_TRUE(r.arrowsAt(r.points[0]));
    r.carAt(40.f, 5.f);
    EXPECT_TRUE(r.arrowsAt(r.points[0])) << "on the road, short of the gate";
    r.carAt(50.f, 25.f);
    EXPECT_TRUE(r.arrowsAt(r.goal));
}

TEST_F(LevelStartAndRoute, TheTownsObjectsOnTheLevelsWayStandDownWhileItPlays) {
    WorldFixture f{WorldOptions{9}};
    Object& carA = f.make("TownCarA", "Enemy");
    Object& carB = f.make("TownCarB", "Enemy");
    Object& parked = f.make("TownCarParked", "Enemy");
    parked.setActive(false);
    Object& level = f.make("Level");
    level.addComponent<StandDown>().objects = {&carA, &carB, &parked};
    f.go();
    f.frames(1);
    EXPECT_FALSE(carA.activeSelf());
    EXPECT_FALSE(carB.activeSelf());
    level.setActive(false);
    EXPECT_TRUE(carA.activeSelf());
    EXPECT_TRUE(carB.activeSelf());
    EXPECT_FALSE(parked.activeSelf()) << "what was off before stays off";
}

}  // namespace
}  // namespace bp::test
