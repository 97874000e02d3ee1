// The garbage truck's errand: its timeline by level (complete on level 1, go on on
// levels 2 and 3, open the next point and then complete on levels from 4), the
// civilian sent back along his path, and traffic knocks costing mission time.
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "world/GarbageTruck.h"
#include "world/MyWayPoint.h"

namespace bp::test {
namespace {

// GameConstants holds state that outlives a test, so it is reset on both sides: a
// firstObjectiveCleared left set by one test would change which errand the next one sees.
class GarbageErrand : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

struct TruckScene {
    WorldFixture f;
    Object* truck = nullptr;
    GarbageTruck* errand = nullptr;
    Animator* truckAnim = nullptr;
    Object *hooks = nullptr, *can = nullptr, *garbage = nullptr, *next = nullptr;
    Object *civilian = nullptr, *path = nullptr;
    MyWayPoint* walker = nullptr;

    // The level picks the errand's ending, so it is the one thing a test chooses. Everything the
    // errand refers to is wired before go(), and the single frame afterwards gets start-up out of
    // the way before a test reads its start time.
    explicit TruckScene(int level) : f(WorldOptions{level}) {
        truck = &f.make("GarbageTruck", "Untagged");
        truckAnim = &truck->addComponent<Animator>();
        errand = &truck->addComponent<GarbageTruck>();
        hooks = &f.make("Hook", "Untagged", truck);
        hooks->transform().setLocalPosition(Vec3(0.f, 2.f, -3.f));
        // The can starts as the truck's child, beside the hooks, so its parent tells the errand's
        // stage: hooks from the pick-up on, truck again after the return step.
        can = &f.make("TrashCan", "Untagged", truck);
        can->transform().setLocalPosition(Vec3(0.f, 0.5f, -4.f));
        garbage = &f.make("Garbage");
        next = &f.make("NextPoint", "Finish");
        // Starts inactive, so an active next point can be put down to the errand.
        next->setActive(false);
        path = &f.make("CivilianPath");
        // The points lie at z 0, 4 and 8; the civilian test stands him on the last one, z 8.
        for (int i = 0; i < 3; ++i)
            f.make("P" + std::to_string(i), "Untagged", path).transform().setLocalPosition(Vec3(0.f, 0.f, 4.f * float(i)));
        civilian = &f.make("Civilian");
        civilian->addComponent<Animator>();
        walker = &civilian->addComponent<MyWayPoint>();
        walker->path = path;
        errand->gpm = f.gpm;
        errand->civilian = civilian;
        errand->trashCan = can;
        errand->hooks = hooks;
        errand->garbage = garbage;
        errand->nextDestination = next;
        f.go();
        f.frames(1);
    }

    bool completed() const { return f.completePanel->activeSelf(); }
};

// Checks one errand started now, up to its return step; returns the return step's time.
double runErrandToReturn(TruckScene& s) {
    // Each runFor below counts from this one start, not from the previous call: 6.98 and then 7.0
    // advance 0.02 s, little more than a frame at 60 a second. Checking on both sides of a step
    // pins its time that closely.
    const double t0 = s.f.now();
    s.errand->pickUpGarbage();
    EXPECT_EQ(s.can->parent(), s.hooks) << "the can hangs on the hooks at once";
    EXPECT_TRUE(s.truckAnim->getBool("isPick"));
    s.f.runFor(t0, 6.98);
    EXPECT_FALSE(s.truckAnim->getBool("isDrop"));
    s.f.runFor(t0, 7.0);
    EXPECT_TRUE(s.truckAnim->getBool("isDrop"));
    s.f.runFor(t0, 13.98);
    EXPECT_FALSE(s.f.fading());
    s.f.runFor(t0, 14.0);
    EXPECT_TRUE(s.f.fading()) << "the view fades at 14 s";
    // Scene flow outside the errand has the hero held and the HUD away while it runs.
    s.f.runFor(t0, 15.0);
    // These three lines set up what the return step has to undo. Without them the camera, HUD and
    // hero checks after 15.3 s could pass with the errand doing nothing.
    s.f.mainCam->setActive(false);
    s.f.mainCanvas->setActive(false);
    s.f.heroBody->setKinematic(true);
    s.f.runFor(t0, 15.28);
    EXPECT_EQ(s.can->parent(), s.hooks);
    s.f.runFor(t0, 15.3);
    EXPECT_EQ(s.can->parent(), s.truck) << "the return step at 15.3 s";
    EXPECT_FALSE(s.can->activeSelf());
    EXPECT_FALSE(s.garbage->activeSelf());
    EXPECT_TRUE(s.f.mainCam->activeSelf());
    EXPECT_TRUE(s.f.mainCanvas->activeSelf());
    EXPECT_FALSE(s.f.heroBody->isKinematic);
    // What goes back is the time of the pickUpGarbage call, so callers go on counting from there:
    // their 16.8 is 1.5 s after the return step at 15.3.
    return t0;
}

// Runs the same errand with the objective flag clear and set: both must complete at 16.8 s, leave
// the next point closed and leave the flag as it was.
TEST_F(GarbageErrand, OnLevelOneTheLevelCompletesAtSixteenPointEightWhateverTheObjectiveFlagHolds) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "objective flag already set" : "objective flag clear");
        GameConstants::resetAll();
        TruckScene s(1);
        GameConstants::firstObjectiveCleared = cleared;
        const double t0 = runErrandToReturn(s);
        EXPECT_FALSE(s.next->activeSelf());
        s.f.runFor(t0, 16.78);
        EXPECT_FALSE(s.completed());
        s.f.runFor(t0, 16.8);
        EXPECT_TRUE(s.completed());
        EXPECT_EQ(GameConstants::firstObjectiveCleared, cleared);
    }
}

TEST_F(GarbageErrand, OnLevelTwoTheReturnStepGivesPlayBackAndNothingMore) {
    TruckScene s(2);
    const double t0 = runErrandToReturn(s);
    // Runs 8.2 s past the 16.8 s at which the other levels complete, so a completion that was
    // merely late would show.
    s.f.runFor(t0, 25.0);
    EXPECT_FALSE(s.completed());
    EXPECT_FALSE(s.next->activeSelf());
    EXPECT_FALSE(GameConstants::firstObjectiveCleared);
}

// The objective flag decides between the two errands: the first finds it clear, sets it and opens
// the next point; the second finds it set and completes the level.
TEST_F(GarbageErrand, OnLevelFiveTheFirstErrandOpensTheNextPointAndTheSecondCompletes) {
    TruckScene s(5);
    GameConstants::firstObjectiveCleared = false;
    double t0 = runErrandToReturn(s);
    EXPECT_TRUE(s.next->activeSelf());
    EXPECT_TRUE(GameConstants::firstObjectiveCleared);
    s.f.runFor(t0, 20.0);
    EXPECT_FALSE(s.completed());

    // The scene puts the can back and the truck's flags down before the second errand.
    s.can->setActive(true);
    // The helper expects isDrop to be false until 7 s, so a flag left up by the first errand would
    // fail the second run at its 6.98 s check.
    s.truckAnim->setBool("isPick", false);
    s.truckAnim->setBool("isDrop", false);
    t0 = runErrandToReturn(s);
    s.f.runFor(t0, 16.78);
    EXPECT_FALSE(s.completed());
    s.f.runFor(t0, 16.8);
    EXPECT_TRUE(s.completed());
}

TEST_F(GarbageErrand, APauseHoldsTheErrandWhereItIs) {
    TruckScene s(2);
    const double t0 = s.f.now();
    s.errand->pickUpGarbage();
    s.f.runFor(t0, 3.0);
    s.f.gpm->pauseGame();
    // 600 frames are 10 s, more than the 4 s the errand still has to go before the drop. The game
    // clock stands meanwhile, which is why t0 still serves after the resume.
    s.f.frames(600);
    EXPECT_FALSE(s.truckAnim->getBool("isDrop"));
    s.f.gpm->resumeGame();
    s.f.runFor(t0, 6.98);
    EXPECT_FALSE(s.truckAnim->getBool("isDrop"));
    s.f.runFor(t0, 7.0);
    EXPECT_TRUE(s.truckAnim->getBool("isDrop"));
}

TEST_F(GarbageErrand, TheCivilianTurnsBackHalfASecondLaterAndIsGoneAtFiveSeconds) {
    TruckScene s(2);
    // As a walker that has finished its forward walk stands: at the last point, num 0, go false.
    s.civilian->transform().setPosition(Vec3(0.f, 0.f, 8.f));
    s.walker->go = false;
    s.walker->num = 0;
    const double t0 = s.f.now();
    // The animator flags and the reverse flag change within the call; the walking itself waits 0.5
    // s, so z must still be 8 at 0.48 s.
    s.errand->CivilianReturn();
    Animator* anim = s.civilian->getComponent<Animator>();
    EXPECT_TRUE(anim->getBool("isIdle"));
    EXPECT_TRUE(anim->getBool("isWalking"));
    EXPECT_TRUE(s.walker->reverse);
    s.f.runFor(t0, 0.48);
    EXPECT_FLOAT_EQ(s.civilian->transform().position().z, 8.f);
    s.f.runFor(t0, 0.5);
    EXPECT_TRUE(s.walker->go);
    s.f.runFor(t0, 1.5);
    // One second after he sets off he must have covered more than 1 m from z 8.
    EXPECT_LT(s.civilian->transform().position().z, 7.f) << "he heads for the path's first point";
    s.f.runFor(t0, 4.98);
    EXPECT_TRUE(s.civilian->activeSelf());
    s.f.runFor(t0, 5.0);
    EXPECT_FALSE(s.civilian->activeSelf());
}

TEST_F(GarbageErrand, EachNewTrafficKnockCostsThreeSecondsAndALastingOneCountsOnce) {
    TruckScene s(2);
    Object& car = s.f.make("TrafficCar", "Enemy");
    Object& hero = *s.f.hero;
    Object& van = s.f.make("Van", "Vehicle");
    // No frames are run in this test, so the exact differences from this value are the knocks' own
    // and not the countdown's.
    const float start = s.f.timer->timeLeft;
    s.f.touch(*s.truck, car);
    EXPECT_FLOAT_EQ(s.f.timer->timeLeft, start - 3.f);
    // Contact that lasts or ends is free; the next new contact costs again, which makes two knocks
    // and 6 s in all.
    for (int i = 0; i < 10; ++i) s.f.touch(*s.truck, car, ContactPhase::Stay);
    s.f.touch(*s.truck, car, ContactPhase::End);
    EXPECT_FLOAT_EQ(s.f.timer->timeLeft, start - 3.f);
    s.f.touch(*s.truck, car);
    EXPECT_FLOAT_EQ(s.f.timer->timeLeft, start - 6.f);
    // Neither of these is tagged "Enemy", so they cost no time. The log line names the other
    // object's tag, "Vehicle", and not its name, "Van".
    s.f.touch(*s.truck, hero);
    s.f.touch(*s.truck, van);
    EXPECT_FLOAT_EQ(s.f.timer->timeLeft, start - 6.f);
    EXPECT_TRUE(s.f.logged("GarbageTruck: contact with Vehicle"));
}

}  // namespace
}  // namespace bp::test
