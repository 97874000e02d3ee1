/*
 * Checks which touches the physics world reports, to whom and how often. The tests attach a
 * recorder to objects, move them by hand or let them fall, and compare its counters after a known
 * number of steps. Trigger touches count as enters and exits, solid contacts as begins, stays and
 * ends, and the two kinds must never mix. Because stays grow with each step, the exact step counts
 * matter: adding or dropping a step changes the expected numbers.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

struct Notifications : PhysicsFixture, ::testing::Test {};

// Static means a collider whose object has no RigidBody; the other two have one and differ in its
// kinematic flag.
enum class Kind { Static, Kinematic, Dynamic };
const char* kindName(Kind k) { return k == Kind::Static ? "static" : k == Kind::Kinematic ? "kinematic" : "dynamic"; }

struct PairCase {
    Kind a;
    bool triggerA;
    Kind b;
    bool triggerB;
};

// Labels a failing combination in the test output, for example "static trigger / dynamic".
std::string describe(const PairCase& c) {
    return std::string(kindName(c.a)) + (c.triggerA ? " trigger" : "") + " / " + kindName(c.b) + (c.triggerB ? " trigger" : "");
}

// What each pair is told about: a trigger touch needs a body on one side, a
// contact a dynamic body on one side.
TEST(PhysicsPairs, EachPairOfKindsHearsWhatTheRulesSay) {
    // Three kinds, each solid or trigger, on both sides make 36 combinations. Mirrored pairs are
    // included, so the outcome may not depend on which object was created first.
    const Kind kinds[] = {Kind::Static, Kind::Kinematic, Kind::Dynamic};
    for (Kind ka : kinds)
        for (bool ta : {false, true})
            for (Kind kb : kinds)
                for (bool tb : {false, true}) {
                    const PairCase c{ka, ta, kb, tb};
                    PhysicsFixture f;
                    Object& a = f.box("A", Vec3(-5.f, 0.f, 0.f));
                    Object& b = f.box("B", Vec3(0.f, 0.f, 0.f));
                    a.getComponent<BoxCollider>()->setTrigger(ta);
                    b.getComponent<BoxCollider>()->setTrigger(tb);
                    if (ka != Kind::Static) f.body(a, ka == Kind::Kinematic, false);
                    if (kb != Kind::Static) f.body(b, kb == Kind::Kinematic, false);
                    Touches& ra = f.touches(a);
                    Touches& rb = f.touches(b);
                    // These steps run with the boxes 5 m apart, so the touch that follows is a
                    // real beginning and not part of the setup.
                    f.steps(3);
                    // A is put slightly into B, held there, then taken far away.
                    for (int i = 0; i < 5; ++i) {
                        // Both boxes are 1 m wide, so centres 0.98 m apart overlap by 2 cm. The
                        // positions are written again before each step because the solver pushes a
                        // dynamic box out, which could split the touch into several.
                        a.transform().setPosition(Vec3(-0.98f, 0.f, 0.f));
                        if (kb == Kind::Dynamic) b.transform().setPosition(Vec3(0.f));
                        f.steps(1);
                    }
                    a.transform().setPosition(Vec3(-20.f, 0.f, 0.f));
                    f.steps(3);

                    const bool trigger = ta || tb;
                    const bool hasBody = ka != Kind::Static || kb != Kind::Static;
                    const bool hasDynamic = ka == Kind::Dynamic || kb == Kind::Dynamic;
                    // Two static triggers therefore hear nothing, nor do two solid kinematic
                    // boxes. A static trigger with a kinematic box gives one enter and one exit,
                    // and a solid static box with a dynamic one gives one begin and one end.
                    const bool triggers = trigger && hasBody;
                    const bool contacts = !trigger && hasDynamic;
                    SCOPED_TRACE(describe(c));
                    for (Touches* r : {&ra, &rb}) {
                        EXPECT_EQ(r->enters, triggers ? 1 : 0);
                        EXPECT_EQ(r->exits, triggers ? 1 : 0);
                        EXPECT_EQ(r->begins, contacts ? 1 : 0);
                        EXPECT_EQ(r->ends, contacts ? 1 : 0);
                        // For solid contacts the number of stays is left open here; for every
                        // other pair it must be zero.
                        if (!contacts) {
                            EXPECT_EQ(r->stays, 0);
                        }
                    }
                }
}

TEST_F(Notifications, ContactBeginsLastsEachStepAndEndsOnce) {
    ground();
    Object& ballObj = ball("Ball", Vec3(0.f, 1.5f, 0.f));
    body(ballObj);
    Touches& t = touches(ballObj);
    Touches& g = touches(*scene().find("Ground"));
    // Falls 1 m: about 0.45 s.
    int landedAt = -1;
    // The loop stops right after the step that reports the landing, so the stays counted
    // afterwards start from a known point.
    for (int i = 0; i < 60 && landedAt < 0; ++i) {
        steps(1);
        if (t.begins) landedAt = i;
    }
    // Falling 1 m takes about 23 steps. Fewer than 15 would mean a contact was reported while the
    // ball was still well above the ground.
    ASSERT_GE(landedAt, 15) << "it must fall before it lands";
    EXPECT_EQ(t.begins, 1);
    EXPECT_EQ(t.stays, 0) << "lasting starts in the step after the beginning";
    steps(20);
    EXPECT_EQ(t.begins, 1);
    EXPECT_EQ(t.stays, 20);
    EXPECT_EQ(t.ends, 0);
    // Contact data: the ground pushes up on the ball, at the ball's foot.
    EXPECT_EQ(t.lastContact.other, scene().find("Ground"));
    EXPECT_EQ(t.lastContact.otherTag, "Untagged");
    EXPECT_NEAR(t.lastContact.normal.y, 1.f, 1e-3f);
    EXPECT_NEAR(t.lastContact.point.y, 0.f, 0.02f);
    // Each listener gets the normal from its own side, pointing towards itself: up for the ball,
    // down for the ground.
    EXPECT_NEAR(g.lastContact.normal.y, -1.f, 1e-3f);

    // Gravity is switched off so the ball stays up after the move and cannot start a second
    // contact.
    ballObj.getComponent<RigidBody>()->useGravity = false;
    ballObj.transform().setPosition(Vec3(0.f, 10.f, 0.f));
    steps(1);
    EXPECT_EQ(t.ends, 1);
    EXPECT_EQ(g.ends, 1);
    steps(5);
    EXPECT_EQ(t.ends, 1);
    EXPECT_EQ(t.stays, 20);
    EXPECT_EQ(g.begins, 1);
    EXPECT_EQ(g.stays, 20);
    EXPECT_EQ(t.order.front(), "begin Ground");
    EXPECT_EQ(t.order.back(), "end Ground");
}

// With every body asleep and nothing changed the world leaves Bullet alone; what
// touches goes on being told all the same: a lasting contact every step, and a
// trigger riding on a parked car keeps its occupant until the car drives off, and
// finds it again when moved back while everything sleeps.
TEST_F(Notifications, TouchesGoOnBeingToldWhileEverythingSleeps) {
    ground();
    Object& crateObj = box("Crate", Vec3(0.f, 0.5f, 0.f));
    RigidBody& crate = body(crateObj);
    Object& carObj = box("Car", Vec3(0.f, 0.75f, 4.f), Vec3(2.f, 1.5f, 3.f));
    RigidBody& car = body(carObj, true);
    // The trigger is a child of the car but surrounds the crate, from z = -1.5 to 1.5, while the
    // car's own box starts at 2.5. The crate is inside the zone without touching the car.
    Object& zone = box("Zone", Vec3(0.f, 0.75f, 0.f), Vec3(3.f, 1.5f, 3.f), &carObj);
    zone.getComponent<BoxCollider>()->setTrigger(true);
    Touches& t = touches(crateObj);
    steps(150);
    ASSERT_TRUE(crate.isSleeping());
    ASSERT_TRUE(car.isSleeping()) << "a kinematic body left where it is sleeps";
    ASSERT_EQ(t.begins, 1);
    ASSERT_EQ(t.enters, 1);
    // Stays already grew while the crate was settling, so later counts are compared with this
    // value and not with zero.
    const int stays = t.stays;
    steps(50);
    EXPECT_EQ(t.stays, stays + 50) << "one lasting contact a step";
    EXPECT_EQ(t.ends, 0);
    EXPECT_EQ(t.exits, 0);
    EXPECT_EQ(t.lastContact.other, scene().find("Ground"));
    EXPECT_NEAR(t.lastContact.normal.y, 1.f, 1e-3f);

    // The car moves 5 m, which takes the zone's rear face from z = -1.5 to 3.5, beyond the crate's
    // front at 0.5. The ten steps also add ten stays to the fifty before, hence the 60 below.
    for (int i = 0; i < 10; ++i) {
        carObj.transform().translate(Vec3(0.f, 0.f, 0.5f));
        steps(1);
    }
    EXPECT_EQ(t.exits, 1) << "the car drove off with its trigger";
    EXPECT_EQ(t.ends, 0) << "the crate still stands on the ground";
    EXPECT_EQ(t.stays, stays + 60);

    // Parked again, the car swings its trigger back over the sleeping crate.
    steps(5);
    ASSERT_TRUE(car.isSleeping());
    ASSERT_TRUE(crate.isSleeping());
    // Only the trigger moves here; its car stays parked. The world must notice a collider shifted
    // on a sleeping body, or the second enter would be missed.
    zone.transform().setPosition(Vec3(0.f, 0.75f, 0.f));
    steps(1);
    EXPECT_EQ(t.enters, 2) << "a trigger moved on a sleeping body still looks";
}

// A car pushed against another is shoved back by the solver and drives in again:
// its contact's points lapse for a step or two while the two all but touch, and that
// goes on as one contact. Apart for longer, or out of reach, it ends as ever.
TEST_F(Notifications, AContactThatLapsesForAMomentWithinReachGoesOnAsOne) {
    ground();
    Object& ballObj = ball("Ball", Vec3(0.f, 0.8f, 0.f));
    RigidBody& rb = body(ballObj);
    Touches& t = touches(ballObj);
    steps(40);
    ASSERT_EQ(t.begins, 1);
    rb.setUseGravity(false);
    const Vec3 resting = ballObj.transform().position();
    // Puts the ball at a height above its resting place and clears its velocity before each step,
    // so neither the solver's push nor leftover speed changes the gap between steps.
    auto holdAt = [&](float lift, int n) {
        for (int i = 0; i < n; ++i) {
            ballObj.transform().setPosition(resting + Vec3(0.f, lift, 0.f));
            rb.setVelocity(Vec3(0.f));
            steps(1);
        }
    };
    holdAt(0.03f, 3);
    holdAt(0.f, 3);
    EXPECT_EQ(t.begins, 1) << "a lapse of three steps is the same contact";
    EXPECT_EQ(t.ends, 0);

    // The three steps apart above must not count towards this lapse: the contact in between starts
    // the count anew. Otherwise 3 + 5 steps would already have ended it.
    const int staysBefore = t.stays;
    holdAt(0.03f, 5);
    EXPECT_EQ(t.ends, 0) << "five steps apart, within reach: still the same contact";
    EXPECT_EQ(t.stays, staysBefore) << "a lapsing contact says nothing";
    holdAt(0.03f, 1);
    EXPECT_EQ(t.ends, 1) << "the sixth step apart ends it";
    holdAt(0.f, 2);
    EXPECT_EQ(t.begins, 2);

    // The gap is now half a metre instead of 3 cm, so the grace of several steps does not apply
    // and a single step is enough.
    holdAt(0.5f, 1);
    EXPECT_EQ(t.ends, 2) << "out of reach it ends at once";
}

TEST_F(Notifications, TriggerEntersOnceAndExitsOnceAsABodyPassesThrough) {
    Object& gate = box("Gate", Vec3(0.f), Vec3(2.f));
    gate.getComponent<BoxCollider>()->setTrigger(true);
    Touches& g = touches(gate);
    Object& runner = ball("Runner", Vec3(-3.f, 0.f, 0.f));
    runner.setTag("Player");
    body(runner, true);
    Touches& r = touches(runner);
    int insideSteps = 0;
    for (int i = 0; i <= 60; ++i) {
        // The position is computed from the index instead of being added up, so rounding errors do
        // not pile up over the 61 positions from -3 to 3.
        const float x = -3.f + 0.1f * static_cast<float>(i);
        runner.transform().setPosition(Vec3(x, 0.f, 0.f));
        steps(1);
        // Counted after the step, once its notifications have arrived; enters exceeding exits
        // means the runner is inside at that moment.
        if (g.enters > g.exits) ++insideSteps;
    }
    EXPECT_EQ(g.enters, 1);
    EXPECT_EQ(g.exits, 1);
    EXPECT_EQ(r.enters, 1);
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(g.stays + g.begins + g.ends, 0) << "a trigger touch is never a contact";
    // Touching while the centre is within 1.5 m: 31 positions, 0.1 m apart (the two
    // at exactly 1.5 are a matter of rounding).
    EXPECT_NEAR(insideSteps, 30, 1);
    EXPECT_EQ(g.order.front(), "enter Runner Player");
}

TEST_F(Notifications, DeactivationEndsTouchesSilentlyAndReturningBeginsAnew) {
    // The gate is 10 m from the ball, so the first half of the test concerns the ground contact
    // alone.
    Object& gate = box("Gate", Vec3(0.f, 0.f, 10.f), Vec3(2.f));
    gate.getComponent<BoxCollider>()->setTrigger(true);
    Touches& gateT = touches(gate);
    Object& g = ground();
    Touches& groundT = touches(g);
    Object& b = ball("Ball", Vec3(0.f, 0.5f, 0.f));
    body(b);
    Touches& bt = touches(b);
    steps(5);
    ASSERT_EQ(bt.begins, 1);
    b.setActive(false);
    steps(5);
    // Neither side hears an end when the ball is deactivated, so code that pairs begins with ends
    // cannot rely on one arriving. On return the touch counts as new and begins again.
    EXPECT_EQ(bt.ends, 0);
    EXPECT_EQ(groundT.ends, 0);
    b.setActive(true);
    steps(2);
    EXPECT_EQ(bt.begins, 2);
    EXPECT_EQ(groundT.begins, 2);
    EXPECT_EQ(bt.ends, 0);

    // The same for a trigger, and a destroyed object ends its touches silently too.
    b.getComponent<RigidBody>()->useGravity = false;
    b.transform().setPosition(Vec3(0.f, 0.f, 10.f));
    steps(2);
    ASSERT_EQ(gateT.enters, 1);
    b.setActive(false);
    steps(2);
    b.setActive(true);
    steps(2);
    EXPECT_EQ(gateT.enters, 2);
    EXPECT_EQ(gateT.exits, 0);
    scene().destroy(b);
    steps(3);
    EXPECT_EQ(gateT.exits, 0);
    // Silence is not enough: the world must also have dropped its records of the destroyed
    // object's touches.
    EXPECT_EQ(world->touchCount(), 0);
}

TEST_F(Notifications, ACallbackThatDeactivatesAnObjectDropsWhatWasQueuedForIt) {
    Object& gate = box("Gate", Vec3(0.f), Vec3(4.f));
    gate.getComponent<BoxCollider>()->setTrigger(true);
    Touches& gateT = touches(gate);
    Object& first = ball("First", Vec3(-10.f, 0.f, 0.f));
    body(first, true);
    Object& second = ball("Second", Vec3(10.f, 0.f, 0.f));
    body(second, true);
    Touches& secondT = touches(second);
    // Both balls enter in the same step. The gate's reaction to the first switches off the second
    // while the second's entry is still waiting to be told.
    gateT.onEnter = [&](Touches&, const TriggerContact& c) {
        if (c.other == &first) second.setActive(false);
    };
    steps(1);
    first.transform().setPosition(Vec3(-0.5f, 0.f, 0.f));
    second.transform().setPosition(Vec3(0.5f, 0.f, 0.f));
    steps(1);
    EXPECT_EQ(gateT.enters, 1) << "the second entry was queued for an object that left";
    // The dropped entry is dropped for both sides: the deactivated ball hears nothing of the gate
    // either.
    EXPECT_EQ(secondT.enters, 0);
}

TEST_F(Notifications, ACollidersBodyOnAParentObjectHearsItsTouchesToo) {
    ground();
    Object& car = scene().createObject("Car");
    car.transform().setPosition(Vec3(0.f, 2.f, 0.f));
    body(car);
    Touches& carT = touches(car);
    // The car has no collider, so this child's box is what lands. The touch must be told both to
    // the bumper and to the car that owns the body, once each.
    Object& bumper = box("Bumper", Vec3(0.f, 2.f, 0.f), Vec3(1.f), &car);
    Touches& bumperT = touches(bumper);
    steps(60);
    EXPECT_EQ(carT.begins, 1);
    EXPECT_EQ(bumperT.begins, 1);
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f) << "the child's box carries the body";
    EXPECT_EQ(bumper.getComponent<BoxCollider>()->attachedRigidBody(), car.getComponent<RigidBody>());
}

TEST_F(Notifications, ATriggerRidingOnABodyFollowsItAndTellsTheBodysObject) {
    ground();
    Object& hero = ball("Hero", Vec3(0.f, 3.f, 0.f));
    // With rotation frozen the sensor stays underneath; a rolling ball would carry it round.
    body(hero).freezeRotation = true;
    Touches& heroT = touches(hero);
    // A sensor reaching 0.3 m below the feet.
    Object& feet = scene().createObject("Feet", &hero);
    feet.transform().setLocalPosition(Vec3(0.f, -0.6f, 0.f));
    auto& sensor = feet.addComponent<SphereCollider>();
    sensor.setRadius(0.3f);
    sensor.setTrigger(true);
    Touches& feetT = touches(feet);
    // The sensor's lowest point is 0.9 m below the hero's centre and the ball's is 0.5 m, so the
    // trigger fires while the hero is still above its resting height. The loop stops there, before
    // the ball can land.
    for (int i = 0; i < 100 && heroT.enters == 0; ++i) steps(1);
    EXPECT_EQ(heroT.enters, 1) << "the sensor reaches the ground before the ball does";
    EXPECT_EQ(feetT.enters, 1);
    EXPECT_EQ(heroT.begins, 0);
    EXPECT_GT(hero.transform().position().y, 0.5f);
    steps(60);
    EXPECT_EQ(heroT.begins, 1);
    EXPECT_EQ(heroT.enters, 1);
    EXPECT_EQ(heroT.exits, 0);
    // The resting hero's centre is at 0.5 and the sensor hangs 0.6 below it, so the child must
    // have followed the body down to -0.1.
    EXPECT_NEAR(feet.transform().position().y, -0.1f, 0.02f);
}

TEST_F(Notifications, MakingAColliderATriggerLetsBodiesThrough) {
    Object& floor = ground();
    Touches& floorT = touches(floor);
    Object& b = ball("Ball", Vec3(0.f, 2.f, 0.f));
    body(b);
    steps(60);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
    // The switch happens under a resting ball, so one touch changes its nature: the contact ends
    // and a trigger entry is reported in its place.
    floor.getComponent<BoxCollider>()->setTrigger(true);
    // Thirty steps are 0.6 s, enough for a free fall of about 1.8 m from 0.5, well past the -0.5
    // asked for.
    steps(30);
    EXPECT_LT(b.transform().position().y, -0.5f) << "falls through";
    EXPECT_EQ(floorT.begins, 1);
    EXPECT_EQ(floorT.ends, 1) << "the contact ended when the floor became a trigger";
    EXPECT_EQ(floorT.enters, 1);
}

}  // namespace
}  // namespace bp::test
