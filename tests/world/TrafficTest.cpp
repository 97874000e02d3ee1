// Traffic that halts for the hero and for halted traffic and drives on after 5 s and
// 3 s, vehicles kept upright, and walkers on their waypoints forwards, backwards and
// at random.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/nav/PathMover.h"
#include "world/MyWayPoint.h"
#include "world/StraightTraffic.h"
#include "world/Traffic.h"

namespace bp::test {
namespace {

// The reset on both sides keeps the level flags of one test out of the next one's world.
class TrafficAndWalkers : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// Holds a straight path along +Z with points at 0, 50, 100 and 150, and makes cars on it. Cars are
// added first and start() is called once they are all in place.
struct Road {
    WorldFixture f;
    Object* path = nullptr;

    Road() : f(WorldOptions{9}) {
        path = &f.make("Road");
        for (int i = 0; i < 4; ++i)
            f.make("P" + std::to_string(i), "Untagged", path).transform().setLocalPosition(Vec3(0.f, 0.f, 50.f * float(i)));
    }

    struct Car {
        Object* object;
        Traffic* traffic;
        PathMover* mover;
        ConstantMotion* wheel;
        // A halt works three switches: the Traffic flag, the path mover and the turning wheel.
        // halted() and driving() each want all three to agree, so they are not opposites: with one
        // switch out of step both are false.
        bool halted() const { return traffic->isStopped && mover->paused && !wheel->enabled(); }
        bool driving() const { return !traffic->isStopped && !mover->paused && wheel->enabled(); }
    };
    Car car(const std::string& name, const std::string& tag = "Enemy", float z = 0.f) {
        Object& o = f.make(name, tag);
        o.transform().setLocalPosition(Vec3(0.f, 0.f, z));
        auto& m = o.addComponent<PathMover>();
        m.path = path;
        m.speed = 5.f;
        auto& t = o.addComponent<Traffic>();
        // The wheel is a child object, so halting the car has to reach down to the components of
        // its children.
        auto& w = f.make("Wheel", "Untagged", &o).addComponent<ConstantMotion>();
        w.angularVelocity = Vec3(360.f, 0.f, 0.f);
        return {&o, &t, &m, &w};
    }
    void start() {
        f.go();
        f.frames(1);
    }
};

TEST_F(TrafficAndWalkers, ACarHaltsForTheHeroAtOnceAndDrivesOnFiveSecondsAfterHeLeft) {
    Road r;
    auto a = r.car("CarA");
    r.start();
    r.f.frames(30);
    ASSERT_TRUE(a.driving());
    r.f.enter(*a.object, *r.f.hero);
    EXPECT_TRUE(a.halted());
    EXPECT_EQ(a.traffic->otherObj.get(), r.f.hero);
    // The halt is checked by distance as well as by flags: one second of frames must add nothing
    // to it.
    const float travelled = a.mover->distanceTravelled();
    r.f.frames(60);
    EXPECT_FLOAT_EQ(a.mover->distanceTravelled(), travelled) << "a halted car stands";
    r.f.leave(*a.object, *r.f.hero);
    const double t0 = r.f.now();
    // 4.98 and 5.0 are both counted from the hero's exit, which pins the restart to about a frame.
    r.f.runFor(t0, 4.98);
    EXPECT_TRUE(a.halted());
    r.f.runFor(t0, 5.0);
    EXPECT_TRUE(a.driving());
    r.f.frames(30);
    EXPECT_GT(a.mover->distanceTravelled(), travelled);
    EXPECT_TRUE(r.f.logged("Traffic: Player entered CarA"));
    EXPECT_TRUE(r.f.logged("Traffic: Player left CarA"));
}

TEST_F(TrafficAndWalkers, TheEarlierExitStillDrivesTheCarOnWhileTheReturnedHeroStandsInside) {
    Road r;
    auto a = r.car("CarA");
    r.start();
    r.f.enter(*a.object, *r.f.hero);
    r.f.leave(*a.object, *r.f.hero);
    const double t0 = r.f.now();
    r.f.runFor(t0, 2.0);
    // The hero is back 2 s after leaving, but the call made by his exit is still pending and fires
    // at 5 s, only 3 s into his second stay.
    r.f.enter(*a.object, *r.f.hero);
    EXPECT_TRUE(a.halted());
    r.f.runFor(t0, 4.98);
    EXPECT_TRUE(a.halted());
    r.f.runFor(t0, 5.0);
    EXPECT_TRUE(a.driving()) << "the delayed call is not cancelled by the new entry";
}

TEST_F(TrafficAndWalkers, AHaltPassesBackAlongTheQueueAndEachCarDrivesOnThreeSecondsAfterTheOneAhead) {
    Road r;
    auto a = r.car("CarA", "Enemy", 20.f);
    auto b = r.car("CarB", "Enemy", 10.f);
    r.start();
    // A driving car entering B's volume halts nothing.
    r.f.enter(*b.object, *a.object);
    EXPECT_TRUE(b.driving());
    r.f.leave(*b.object, *a.object);
    r.f.enter(*a.object, *r.f.hero);
    r.f.enter(*b.object, *a.object);
    EXPECT_TRUE(b.halted());
    EXPECT_EQ(b.traffic->otherObj.get(), a.object);
    // A drives on 5 s after the hero left and pulls out of B's volume.
    r.f.leave(*a.object, *r.f.hero);
    // A drives again but is still inside B's volume, so B stays halted. Its 3 s run from A's exit,
    // not from A's restart.
    r.f.runFor(r.f.now(), 5.0);
    ASSERT_TRUE(a.driving());
    EXPECT_TRUE(b.halted());
    r.f.leave(*b.object, *a.object);
    const double t1 = r.f.now();
    r.f.runFor(t1, 2.98);
    EXPECT_TRUE(b.halted());
    r.f.runFor(t1, 3.0);
    EXPECT_TRUE(b.driving());
}

TEST_F(TrafficAndWalkers, ACarThatLeavesWhileHaltedFreesNothingAndACheckSeesOnlyTheLastObject) {
    Road r;
    auto a = r.car("CarA", "Enemy", 20.f);
    auto b = r.car("CarB", "Enemy", 10.f);
    r.start();
    r.f.enter(*a.object, *r.f.hero);
    r.f.enter(*b.object, *a.object);
    // A is still halted when it leaves B's volume (pushed out, say): no resumeMove for B.
    r.f.leave(*b.object, *a.object);
    // The exit frees the car behind only if the leaving car is driving. The 10 s that follow
    // outlast both the 3 s and the 5 s delay, so B is seen to stay halted for good and not just
    // for longer.
    EXPECT_FALSE(b.traffic->isInvoking("resumeMove"));
    r.f.runFor(r.f.now(), 10.0);
    EXPECT_TRUE(b.halted());
}

TEST_F(TrafficAndWalkers, OnlyTrafficTaggedEnemyHaltsAndOnlyEnemiesWithTrafficCount) {
    Road r;
    auto bus = r.car("Bus", "Vehicle");
    auto a = r.car("CarA");
    Object& parked = r.f.make("Parked", "Enemy");  // an "Enemy" with no Traffic
    r.start();
    r.f.enter(*bus.object, *r.f.hero);
    EXPECT_TRUE(bus.driving());
    // Its exits still ask for resumeMove, which then does nothing.
    bus.mover->pause();
    r.f.leave(*bus.object, *r.f.hero);
    EXPECT_TRUE(bus.traffic->isInvoking("resumeMove"));
    r.f.runFor(r.f.now(), 6.0);
    EXPECT_TRUE(bus.mover->paused);

    // The tag alone is not enough: without a Traffic component to ask whether it is halted, the
    // parked car neither stops A nor asks for a restart when it leaves.
    r.f.enter(*a.object, parked);
    EXPECT_TRUE(a.driving());
    r.f.leave(*a.object, parked);
    EXPECT_FALSE(a.traffic->isInvoking("resumeMove"));
}

TEST_F(TrafficAndWalkers, APausedGameHoldsAHaltedCar) {
    Road r;
    auto a = r.car("CarA");
    r.start();
    r.f.enter(*a.object, *r.f.hero);
    r.f.leave(*a.object, *r.f.hero);
    r.f.gpm->pauseGame();
    // 600 frames are 10 s, twice the delay. No game time passes in them, so after the resume the
    // car still needs its full 5 s.
    r.f.frames(600);
    EXPECT_TRUE(a.halted());
    r.f.gpm->resumeGame();
    r.f.runFor(r.f.now(), 5.0);
    EXPECT_TRUE(a.driving());
}

TEST_F(TrafficAndWalkers, StraightTrafficClearsPitchAndRollAndKeepsTheHeading) {
    WorldFixture f;
    Object& car = f.make("Car");
    car.addComponent<StraightTraffic>();
    car.transform().setLocalEulerAngles(Vec3(12.f, 135.f, -20.f));
    // Read back from the transform instead of using 135, so the comparison is between two angles
    // that went through the same conversion.
    const float heading = car.transform().localEulerAngles().y;
    f.go();
    f.frames(1);
    const Vec3 e = car.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 0.f, 1e-3f);
    EXPECT_NEAR(e.z, 0.f, 1e-3f);
    EXPECT_NEAR(e.y, heading, 1e-3f);
}

// A walker at the origin and a path of `n` points 3 m apart along +x, 1 m up.
struct Walk {
    WorldFixture f;
    Object* walker = nullptr;
    MyWayPoint* way = nullptr;
    std::vector<Object*> points;

    // At 3 m/s and 60 frames a second a step is 0.05 m, half of minDistance, so the walker cannot
    // jump across the 0.1 m reach of a point. picks fills the waypoint list in turn: 6 picks on 2
    // points give 0, 1, 0, 1, 0, 1.
    explicit Walk(int n, bool reverse = false, bool rand = false, int picks = 0) {
        Object& path = f.make("Path");
        for (int i = 0; i < n; ++i) {
            Object& p = f.make("W" + std::to_string(i), "Untagged", &path);
            p.transform().setLocalPosition(Vec3(3.f * float(i + 1), 1.f, 0.f));
            points.push_back(&p);
        }
        walker = &f.make("Walker");
        way = &walker->addComponent<MyWayPoint>();
        way->path = &path;
        way->speed = 3.f;
        way->minDistance = 0.1f;
        way->reverse = reverse;
        way->rand = rand;
        for (int i = 0; i < picks; ++i) way->waypoints.push_back(points[static_cast<std::size_t>(i % n)]);
        // No frame is run here, so the first one a test asks for includes start-up and heads()
        // sees the first point chosen.
        f.go();
    }
    float distanceTo(int i) const {
        return glm::length(points[static_cast<std::size_t>(i)]->transform().position() - walker->transform().position());
    }
    // The points headed for, frame by frame, as they change.
    std::vector<int> heads(int frames) {
        // Keeps a number only when it differs from the one before, so a run of 0, 0, 1, 1, 0 gives
        // 0, 1, 0.
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            f.frames(1);
            if (seen.empty() || seen.back() != way->num) seen.push_back(way->num);
        }
        return seen;
    }
};

TEST_F(TrafficAndWalkers, AForwardWalkerVisitsEachPointOnceAndStandsAtTheLastWithNumZero) {
    Walk w(3);
    // The closing 0 is num being put back at the end and not a walk back to the first point: the
    // walker is still beside point 2. The route is about 9 m, done in some 3 of the 10 s.
    EXPECT_EQ(w.heads(600), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_FALSE(w.way->go);
    EXPECT_EQ(w.way->num, 0);
    EXPECT_LE(w.distanceTo(2), 0.1f + 1e-4f);
    const Vec3 at = w.walker->transform().position();
    w.f.frames(60);
    EXPECT_EQ(w.walker->transform().position(), at);
}

TEST_F(TrafficAndWalkers, AWalkerFacesItsPointInThreeDimensionsAndWalksAtItsSpeed) {
    Walk w(1);
    w.f.frames(1);  // start-up and the first step
    // The point lies 1 m higher than the walker, so facing it means pitching up as well as
    // turning.
    const Vec3 toPoint = glm::normalize(w.points[0]->transform().position() - w.walker->transform().position());
    EXPECT_NEAR(glm::dot(w.walker->transform().forward(), toPoint), 1.f, 1e-4f);
    const Vec3 before = w.walker->transform().position();
    // 30 frames at 0.05 m make 1.5 m, well short of the point some 3.2 m away, so no arrival cuts
    // the walk short.
    w.f.frames(30);
    EXPECT_NEAR(glm::length(w.walker->transform().position() - before), 1.5f, 1e-3f);
}

TEST_F(TrafficAndWalkers, AReverseWalkerLoopsFromTheLastPointDownAndRoundAgain) {
    Walk w(3, true);
    // 10 s at 3 m/s allow 30 m. Two rounds down to point 0 take about 9 + 3 + 3 + 6 + 3 + 3 = 27
    // m, and the third heading for point 2 is 6 m long, so the count ends with it under way.
    EXPECT_EQ(w.heads(600), (std::vector<int>{2, 1, 0, 2, 1, 0, 2}));
    EXPECT_TRUE(w.way->go);
}

TEST_F(TrafficAndWalkers, TheFrameThatReachesAPointDoesNotMoveTheWalker) {
    Walk w(2);
    int reachFrames = 0;
    for (int i = 0; i < 300 && w.way->go; ++i) {
        const int before = w.way->num;
        const Vec3 at = w.walker->transform().position();
        w.f.frames(1);
        // A change of num marks the frame of arrival. With two points there are two: 0 to 1, and
        // then 1 back to 0 as the walk ends.
        if (w.way->num != before) {
            ++reachFrames;
            EXPECT_EQ(w.walker->transform().position(), at);
        }
    }
    EXPECT_EQ(reachFrames, 2);
}

TEST_F(TrafficAndWalkers, ARandomWalkerNeverStopsAndAPickOfThePointJustReachedWaitsAFrame) {
    Walk w(3, false, true, 3);
    std::set<int> visited;
    // 50 s of walking, long enough for the draws to cover all three points; go must hold on every
    // frame, since a random walk has no last point.
    for (int i = 0; i < 3000; ++i) {
        w.f.frames(1);
        visited.insert(w.way->num);
        ASSERT_TRUE(w.way->go);
    }
    EXPECT_EQ(visited, (std::set<int>{0, 1, 2}));

    // One pick only: the walker reaches point 0, draws 0 again and again, and stays.
    Walk one(3, false, true, 1);
    // Point 0 is about 3.2 m off, roughly a second's walk, so after 2 s the walker has arrived and
    // is drawing the same point again.
    one.f.frames(120);
    const Vec3 at = one.walker->transform().position();
    one.f.frames(60);
    EXPECT_EQ(one.walker->transform().position(), at);
    EXPECT_EQ(one.way->num, 0);
    EXPECT_LE(one.distanceTo(0), 0.1f + 1e-4f);
}

// Six picks over two points: num has to be the point's index on the path, 0 or 1, and not its
// place in the list, which could reach 5 and run past the path's end.
TEST_F(TrafficAndWalkers, PicksStayOnThePathWhenTheListIsLongerThanIt) {
    Walk w(2, false, true, 6);
    for (int i = 0; i < 2000; ++i) {
        w.f.frames(1);
        ASSERT_GE(w.way->num, 0);
        ASSERT_LT(w.way->num, 2);
    }
}

}  // namespace
}  // namespace bp::test
