// Root motion, the right-hand IK pass, the clips, and the shipped controllers on
// the test figure: what the game's characters, truck and dialog do with their flags.
#include <cmath>

#include "AnimFixture.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clips.h"
#include "platform/anim/TwoBoneIk.h"

namespace bp::test {
namespace {

// gtest makes a new object for each test, so each one gets its own engine and scene. The
// controllers named here come from the test data folder, the default of AnimFixture.
struct Motion : AnimFixture, ::testing::Test {};

// Metres moved in one second of frames at a steady Speed.
float strideOverOneSecond(AnimFixture& f, Object& o, float speedParam) {
    Animator& a = f.animator(o);
    a.setFloat("Speed", speedParam);
    // One frame lets the new Speed take effect before the start is read. The 60 frames after it
    // make one second, so the distance equals metres per second.
    f.frames(1);
    const Vec3 start = o.transform().position();
    f.frames(60);
    return glm::length(o.transform().position() - start);
}

TEST_F(Motion, RootMotionGrowsWithSpeedAlongTheFacing) {
    struct Case {
        float speedParam;
        float metresPerSec;  // the blend's root speeds: 0 at 0, 2 at 1, 6 at 2
    };
    // Values between two blend points are interpolated: 0.5 is halfway from 0 to 2 and gives 1,
    // and 1.5 is halfway from 2 to 6 and gives 4. Past the last point the speed is held, so 3
    // gives 6 just as 2 does.
    const Case cases[] = {{0.f, 0.f}, {0.5f, 1.f}, {1.f, 2.f}, {1.5f, 4.f}, {2.f, 6.f}, {3.f, 6.f}};
    // Below zero, so that the first case, which covers no ground, still counts as an increase.
    float previous = -1.f;
    for (const Case& c : cases) {
        SCOPED_TRACE("Speed " + std::to_string(c.speedParam));
        Object& o = figure("Walker", "stride");
        // The figure is turned away from its default +Z heading, so moving along +X shows that the
        // motion follows the facing and not a fixed world axis.
        o.transform().setEulerAngles({0.f, 90.f, 0.f});  // facing +X
        const float d = strideOverOneSecond(*this, o, c.speedParam);
        EXPECT_NEAR(d, c.metresPerSec, 1e-3f);
        EXPECT_GE(d, previous);
        // Beyond 2 the speed no longer rises, so a strict increase can't be asked for there.
        if (c.speedParam <= 2.f) {
            EXPECT_GT(d, previous) << "more Speed, more ground covered";
        }
        previous = d;
        const Vec3 p = o.transform().position();
        EXPECT_NEAR(p.z, 0.f, 1e-4f);
        EXPECT_NEAR(p.y, 0.f, 1e-4f) << "root motion stays horizontal";
        if (c.metresPerSec > 0.f) {
            EXPECT_GT(p.x, 0.f);
        }
        EXPECT_NEAR(glm::length(animator(o).rootMotionVelocity()), c.metresPerSec, 1e-3f);
        // The old walker is removed and a frame is run before the next case makes another with the
        // same name.
        scene().destroy(o);
        frames(1);
    }
}

TEST_F(Motion, RootMotionGoesToTheHandlerInsteadOfTheTransform) {
    Object& o = figure("Walker", "stride");
    MotionTaker& taker = o.addComponent<MotionTaker>();
    animator(o).setFloat("Speed", 1.f);
    frames(60);
    EXPECT_EQ(o.transform().position(), Vec3(0.f)) << "the handler owns the movement";
    // One call per frame. At 2 m/s, 60 deltas of 1/60 s add up to the 2 m checked below.
    EXPECT_EQ(taker.moves, 60);
    EXPECT_NEAR(taker.lastVelocity.z, 2.f, 1e-4f);
    EXPECT_NEAR(taker.summedDelta.z, 2.f, 1e-3f) << "deltas add up to velocity times time";

    // Standing still still reports, so the handler can stop the body.
    animator(o).setFloat("Speed", 0.f);
    frames(1);
    EXPECT_EQ(taker.moves, 61);
    EXPECT_EQ(taker.lastVelocity, Vec3(0.f));

    // Switched off, it takes nothing and the object does not move by itself either.
    animator(o).setFloat("Speed", 1.f);
    // Disabling the handler doesn't hand the movement back to the transform: the object stays
    // where it is as long as the handler is attached.
    taker.setEnabled(false);
    frames(10);
    EXPECT_EQ(taker.moves, 61);
    EXPECT_EQ(o.transform().position(), Vec3(0.f));
}

TEST_F(Motion, AHandlerAddedLaterTakesOverFromItsFirstFrame) {
    Object& o = figure("Walker", "stride");
    animator(o).setFloat("Speed", 1.f);
    frames(30);
    const Vec3 walked = o.transform().position();
    // Thirty frames at 2 m/s cover about 1 m, so 0.9 shows the figure really walked before the
    // handler took over.
    EXPECT_GT(walked.z, 0.9f);
    MotionTaker& taker = o.addComponent<MotionTaker>();
    frames(30);
    EXPECT_EQ(o.transform().position(), walked);
    EXPECT_EQ(taker.moves, 30);
}

TEST_F(Motion, NoRootMotionWhenOffFrozenOrPaused) {
    Object& off = figure("Off", "stride");
    // Set before any frame runs, so this figure must still be exactly at the origin at the end.
    animator(off).applyRootMotion = false;
    Object& frozen = figure("Frozen", "stride");
    Object& paused = figure("Paused", "stride");
    for (Object* o : {&off, &frozen, &paused}) animator(*o).setFloat("Speed", 2.f);
    // All three get a frame at full Speed first, so the frozen one is stopped from motion and not
    // from rest.
    frames(1);
    animator(frozen).speed = 0.f;
    const Vec3 frozenAt = frozen.transform().position();
    frames(30);
    EXPECT_EQ(off.transform().position(), Vec3(0.f));
    EXPECT_EQ(frozen.transform().position(), frozenAt);
    const Vec3 pausedAt = paused.transform().position();
    // A zero time scale stops the whole engine, so the paused figure is tested last, after the
    // other two have been checked over running frames.
    engine->setTimeScale(0.f);
    frames(30);
    EXPECT_EQ(paused.transform().position(), pausedAt);
    EXPECT_EQ(animator(paused).rootMotionVelocity(), Vec3(0.f));
}

TEST_F(Motion, ACarriedCharacterKeepsItsOwnRig) {
    // The patient hangs under the hero ahead of the hero's own parts, so a search by
    // name alone would find the patient's Hips first.
    Object& hero = scene().createObject("Hero");
    Object& patient = figure("Patient", "machine", &hero);
    // The order is the point of this test: the patient becomes a child before the hero's own parts
    // are created.
    rig(hero);
    Animator& carrier = hero.addComponent<Animator>();
    carrier.controller = "machine";
    frames(1);
    // child looks directly under the hero, so this gives the hero's own Hips even though the
    // patient has a part of the same name.
    Object* heroHips = hero.child("Hips");
    Object* patientHips = patient.child("Hips");
    ASSERT_TRUE(heroHips && patientHips);
    EXPECT_EQ(carrier.rigPart(RigPart::Hips), heroHips);
    EXPECT_EQ(animator(patient).rigPart(RigPart::Hips), patientHips);

    // Each plays its own state.
    carrier.setBool("Go", true);
    animator(patient).setFloat("Level", 1.f);
    frames(5);
    EXPECT_EQ(carrier.currentState(), "Walk");
    EXPECT_EQ(animator(patient).currentState(), "High");
}

// --- the right hand ------------------------------------------------------------------

struct Hand : AnimFixture, ::testing::Test {
    Object* hero = nullptr;
    HandReacher* reacher = nullptr;
    Vec3 shoulder{0.f};
    Vec3 animatedHand{0.f};

    // Records where the animation alone puts the shoulder and the hand, with the reacher switched
    // off, and switches it on at the end. The tests compare against these two positions, so the
    // figure must stay still after this. The 21 frames run here also count as inverse-kinematics
    // passes, because the reacher counts before it looks at its active flag.
    void SetUp() override {
        hero = &figure("Hero", "machine");
        reacher = &hero->addComponent<HandReacher>();
        reacher->active = false;
        frames(20);
        // Held still, so every pass poses the arm the same way before the IK.
        animator(*hero).speed = 0.f;
        // Runs once more after the speed is set to zero, so the recorded positions come from the
        // held pose.
        frames(1);
        shoulder = part("RightUpperArm").position();
        animatedHand = part("RightHand").position();
        reacher->active = true;
    }
    // Hides the fixture's own part, which creates an object; this one finds an existing part under
    // the hero.
    Transform& part(const char* name) { return find(*hero, name).transform(); }
    Vec3 hand() { return part("RightHand").position(); }
};

TEST_F(Hand, WeightOnePutsTheHandOnAReachableGoalAndKeepsTheBones) {
    // The goals lie to the side, in front, across the body and behind. In the unposed rig the
    // shoulder is at (0.2, 1.5, 0), so the second goal is 0.45 m from it.
    const Vec3 goals[] = {{0.5f, 1.3f, 0.3f}, {0.2f, 1.5f, 0.45f}, {0.f, 1.2f, 0.2f}, {0.45f, 1.1f, -0.2f}};
    for (const Vec3& goal : goals) {
        SCOPED_TRACE("goal (" + std::to_string(goal.x) + ", " + std::to_string(goal.y) + ", " + std::to_string(goal.z) + ")");
        // Upper and lower arm are 0.3 m each, so 0.6 m is the farthest the hand can get. A goal
        // beyond that would fail the checks below for a reason unrelated to the solver.
        ASSERT_LT(glm::length(goal - shoulder), 0.6f) << "within the arm's reach";
        reacher->goal = goal;
        reacher->weight = 1.f;
        frames(3);  // the pose starts from the animation each pass: nothing piles up
        EXPECT_LT(glm::length(hand() - goal), 1e-3f);
        // The hand must arrive by turning the joints. These two lengths would change if a bone
        // were stretched or moved to make up the distance.
        EXPECT_NEAR(glm::length(part("RightLowerArm").position() - shoulder), 0.3f, 1e-4f);
        EXPECT_NEAR(glm::length(hand() - part("RightLowerArm").position()), 0.3f, 1e-4f);
        EXPECT_EQ(part("RightUpperArm").position(), shoulder) << "the shoulder stays put";
    }
}

TEST_F(Hand, WeightBlendsFromTheAnimationAndAFarGoalStretchesTheArm) {
    const Vec3 goal{0.5f, 1.3f, 0.3f};
    reacher->goal = goal;
    reacher->weight = 0.f;
    frames(1);
    EXPECT_LT(glm::length(hand() - animatedHand), 1e-5f) << "weight 0 is the animation alone";
    reacher->weight = 0.5f;
    frames(1);
    // At half weight the hand lands midway between its animated place and the goal.
    EXPECT_LT(glm::length(hand() - (animatedHand + goal) * 0.5f), 1e-3f);

    // About 2.7 m from the shoulder, so it can't be reached. The arm should straighten to its full
    // 0.6 m and point at it.
    const Vec3 far{2.f, 1.5f, 2.f};
    reacher->goal = far;
    reacher->weight = 1.f;
    frames(1);
    const Vec3 reach = hand() - shoulder;
    EXPECT_NEAR(glm::length(reach), 0.6f, 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(reach), glm::normalize(far - shoulder)), 0.9999f);

    // The goal holds for one pass only.
    reacher->active = false;
    frames(1);
    EXPECT_LT(glm::length(hand() - animatedHand), 1e-5f);
    // SetUp ran 21 frames and this test ran four single ones, the last with the reacher inactive
    // but still counted.
    EXPECT_EQ(reacher->passes, 25) << "one inverse-kinematics pass a frame, frozen or not";
}

TEST(TwoBone, SolverReachesGoalsAroundABentAndAStraightLimb) {
    // The bent limb has an upper part of about 1.02 and the straight one of exactly 1; the lower
    // part is 1 in both. The straight limb's joints lie on one line, so they define no bending
    // plane of their own.
    const Vec3 root{0.f}, bentMid{0.f, -1.f, 0.2f}, straightMid{0.f, -1.f, 0.f};
    for (const Vec3& mid : {bentMid, straightMid}) {
        const Vec3 end = mid + Vec3(0.f, -1.f, 0.f);
        // The goals are about 1.41, 1.5 and 0.66 from the root, all within the limb's length of
        // about 2.
        for (const Vec3& goal : {Vec3(1.f, -1.f, 0.f), Vec3(0.f, 0.f, 1.5f), Vec3(0.3f, -0.5f, 0.3f)}) {
            const TwoBoneSolution s = solveTwoBone(root, mid, end, goal, Vec3(0.f, 0.f, 1.f));
            EXPECT_LT(glm::length(s.end - goal), 1e-3f);
            EXPECT_NEAR(glm::length(s.elbow - root), glm::length(mid - root), 1e-4f);
            EXPECT_NEAR(glm::length(s.end - s.elbow), 1.f, 1e-3f);
            // A rotation built from a zero-length axis or an out-of-range angle would turn into
            // NaN, which this catches on the result itself.
            EXPECT_TRUE(std::isfinite(s.upper.w) && std::isfinite(s.lower.w));
        }
    }
}

// --- clips ---------------------------------------------------------------------------------

TEST(Clips, EveryClipGivesAFinitePoseThroughoutAndTheGaitsMove) {
    for (const ClipInfo& c : allClips()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_GT(c.lengthSec, 0.f);
        Pose first, p;
        // Takes 21 samples in steps of 0.05, with both phase 0 and phase 1 included.
        for (int i = 0; i <= 20; ++i) {
            ClipInput in;
            in.phase = i / 20.f;
            in.to = Vec3(-100.f, 0.f, 0.f);
            // The same pose object is reused, so it is cleared to keep values from the previous
            // phase out of this one.
            p.reset();
            c.pose(in, p);
            for (std::size_t k = 0; k < kRigPartCount; ++k) {
                // A rotation has to be a unit quaternion; a clip that blends or scales without
                // normalising would drift away from length 1.
                ASSERT_NEAR(glm::length(p.rotation[k]), 1.f, 1e-4f) << rigPartName(static_cast<RigPart>(k));
                ASSERT_TRUE(std::isfinite(p.offset[k].x) && std::isfinite(p.offset[k].y) && std::isfinite(p.offset[k].z));
            }
            if (i == 0) first = p;
        }
        if (c.loop) {
            ClipInput end;
            // Just before the wrap, so the pose is the last one of the cycle and can be compared
            // with the one at phase 0. The absolute dot product is used because q and -q are the
            // same rotation; 0.999 allows a gap of about 5 degrees.
            end.phase = 0.9999f;
            Pose last;
            c.pose(end, last);
            for (std::size_t k = 0; k < kRigPartCount; ++k)
                EXPECT_GT(std::abs(glm::dot(first.rotation[k], last.rotation[k])), 0.999f)
                    << "a loop ends where it begins: " << rigPartName(static_cast<RigPart>(k));
        }
    }
    // The legs of the walking gaits swing from one side to the other.
    for (const char* gait : {"walk", "run", "sprint", "carryWalk", "alert"}) {
        const ClipInfo* c = findClip(gait);
        ASSERT_TRUE(c) << gait;
        Pose a, b;
        ClipInput in;
        c->pose(in, a);
        in.phase = 0.5f;
        c->pose(in, b);
        // Half a cycle apart the upper leg must have turned by more than about 5 degrees, so a
        // gait whose legs stand still fails.
        EXPECT_LT(std::abs(glm::dot(a.rot(RigPart::LeftUpperLeg), b.rot(RigPart::LeftUpperLeg))), 0.999f) << gait;
    }
}

// --- the shipped controllers -------------------------------------------------------------------

TEST(ShippedControllers, AllParse) {
    // Reads the files without an engine. EXPECT lets the loop go on after a failure, so one run
    // names each file that doesn't parse.
    for (const char* name : {"hero", "enemy", "vehicle", "dialog", "civilian", "prop"}) {
        std::string error;
        EXPECT_TRUE(loadAnimatorController(std::string(BP_ASSET_DIR) + "/anim/" + name + ".json", error)) << error;
    }
}

// The empty folder name selects the game's own assets. Tests that build their own object set just
// the animator pointer, which is all that expectState needs.
struct Shipped : AnimFixture, ::testing::Test {
    Shipped() : AnimFixture("") {}
    Object* hero = nullptr;
    Animator* a = nullptr;

    // Makes the figure from a prefab through scene JSON, replacing only the controller name, so
    // the same rig serves the hero, the enemy and the civilian.
    void spawnHero(const char* controller = "hero") {
        build(std::string(R"({"objects": [{"prefab": "RigTestFigure", "name": "Hero", "override": {"": {"Animator": {"controller": ")") +
              controller + R"("}}}}]})");
        hero = scene().find("Hero");
        // A failed ASSERT inside build leaves build alone and not this method, so the object is
        // checked again before it is used.
        ASSERT_TRUE(hero);
        a = &animator(*hero);
        frames(1);
        ASSERT_TRUE(a->hasController());
    }
    // Runs the frames before it looks, since a flag set by the test takes effect in the next
    // frame. With the default of one, the state has to change at once.
    void expectState(const char* state, int framesToRun = 1) {
        frames(framesToRun);
        EXPECT_EQ(a->currentState(), state);
    }
};

TEST_F(Shipped, HeroAnswersItsFlags) {
    spawnHero();
    expectState("Locomotion");
    a->setBool("punch", true);
    expectState("Punch");
    a->setBool("punch", false);
    expectState("Locomotion");
    a->setBool("throw", true);
    expectState("Throw");
    a->setBool("throw", false);
    expectState("Locomotion");

    a->setBool("isPatient", true);
    expectState("CarryIdle");
    // The second flag is added while the first is still set: isPatient alone stands and carries,
    // both together walk.
    a->setBool("isPatient2", true);
    expectState("CarryWalk");
    a->setBool("isPatient", false);
    a->setBool("isPatient2", false);
    expectState("Locomotion");

    a->setBool("Grounded", false);
    expectState("Fall");
    // Grounded is still false here, so flying wins over falling, and clearing Fly drops back to
    // Fall and not to the ground state.
    a->setBool("Fly", true);
    expectState("Fly");
    a->setBool("Fly", false);
    expectState("Fall");
    a->setBool("Grounded", true);
    expectState("Locomotion");
    a->setBool("Jump", true);
    expectState("Jump");
    a->setBool("Jump", false);
    expectState("Locomotion");

    Object& hips = find(*hero, "Hips");
    // Measured while the hero stands, to give the fallen height something to be compared with.
    const float standing = hips.transform().position().y;
    a->setBool("isDead", true);
    expectState("Dead", 70);
    EXPECT_LT(hips.transform().position().y, 0.3f * standing) << "the body lies on the ground";
    // Flags that changed the state earlier are set again and given ten frames, to show that Dead
    // has no way out through them.
    a->setBool("Fly", true);
    a->setBool("punch", true);
    expectState("Dead", 10);
}

TEST_F(Shipped, HeroOnFootIsMovedByTheSpeedBlendAndCarriesAtSpeedThree) {
    spawnHero();
    const float walk = strideOverOneSecond(*this, *hero, 0.4f);
    const float run = strideOverOneSecond(*this, *hero, 1.f);
    const float sprint = strideOverOneSecond(*this, *hero, 2.f);
    // The blend isn't steadily rising: past the sprint at 2, the value 3 stands for carrying and
    // is slower than running. Each call measures from a new start, so the same hero can be used
    // throughout.
    const float carry = strideOverOneSecond(*this, *hero, 3.f);
    EXPECT_NEAR(walk, 1.5f, 1e-3f);
    EXPECT_NEAR(run, 4.5f, 1e-3f);
    EXPECT_NEAR(sprint, 7.5f, 1e-3f);
    EXPECT_NEAR(carry, 1.8f, 1e-3f) << "carrying walks slowly";
    EXPECT_GT(hero->transform().position().z, 0.f);

    // In flight the hero's own movement does the work.
    a->setBool("Fly", true);
    frames(30);
    // Checked first, so that the zero velocity below is known to belong to flight.
    ASSERT_EQ(a->currentState(), "Fly");
    EXPECT_EQ(a->rootMotionVelocity(), Vec3(0.f));
}

TEST_F(Shipped, EnemyAlertsClosesInAndDies) {
    spawnHero("enemy");
    expectState("Idle");
    a->setBool("playerDetected", true);
    expectState("Alert");
    a->setBool("isClose", true);
    expectState("Close");
    // A trigger fires once, unlike the flags. With isClose still set, the enemy returns to Close
    // by itself within 30 frames.
    a->setTrigger("hit");
    expectState("Hit");
    expectState("Close", 30);
    a->setBool("isClose", false);
    expectState("Alert");
    a->setBool("isDead", true);
    expectState("Dead", 60);
}

TEST_F(Shipped, CivilianWalksOnItsFlagInPlace) {
    spawnHero("civilian");
    expectState("Idle");
    // Both flags are on together, and walking must win over idling.
    a->setBool("isIdle", true);
    a->setBool("isWalking", true);
    expectState("Walk", 30);
    EXPECT_EQ(hero->transform().position(), Vec3(0.f)) << "the waypoint walker moves the civilian, not the clip";
    a->setBool("isWalking", false);
    expectState("Idle");
}

TEST_F(Shipped, TruckHookLiftsOnPickAndLowersOnDrop) {
    Object& truck = scene().createObject("Truck");
    Object& arm = scene().createObject("Arm", &truck);
    Object& hook = scene().createObject("Hook", &arm);
    hook.transform().setLocalPosition({0.f, 0.f, -2.f});
    Animator& an = truck.addComponent<Animator>();
    an.controller = "vehicle";
    // expectState reads this pointer, and spawnHero, which normally sets it, isn't used here.
    a = &an;
    frames(1);
    expectState("Rest");
    // A copy of the resting rotation, taken before the lift, for both comparisons below.
    const Quat rest = arm.transform().localRotation();
    a->setBool("isPick", true);
    expectState("Pick", 180);  // the 3 s lift
    // A dot product under 0.9 means the arm has turned by more than about 52 degrees.
    EXPECT_LT(std::abs(glm::dot(arm.transform().localRotation(), rest)), 0.9f) << "the arm is up";
    // isPick is still set, so dropping has to win over picking.
    a->setBool("isDrop", true);
    expectState("Drop");
    a->setBool("isPick", false);
    a->setBool("isDrop", false);
    // Clearing both flags doesn't cut the lowering short. It is still running after 171 frames and
    // done by 186, which fits three seconds.
    expectState("Drop", 170);
    expectState("Rest", 15);
    EXPECT_GT(std::abs(glm::dot(arm.transform().localRotation(), rest)), 0.9999f) << "back down";
}

TEST_F(Shipped, PropSwaysOnItsToggleAndFallsForTheHero) {
    // A pole: its mast is an Arm pivoting at the foot.
    Object& pole = scene().createObject("Pole");
    Object& arm = scene().createObject("Arm", &pole);
    Object& top = scene().createObject("Top", &arm);
    // The top is 4 m from the pivot, so small angles show up clearly in its position.
    top.transform().setLocalPosition({0.f, 4.f, 0.f});
    Animator& an = pole.addComponent<Animator>();
    an.controller = "prop";
    a = &an;
    frames(1);
    const Vec3 upright = top.transform().position();
    a->setBool("goBack", true);
    expectState("Back", 150);
    // With a 4 m mast, the limits on z and y together put the lean between about 6 and 13 degrees.
    EXPECT_LT(top.transform().position().z, -0.4f) << "leans back";
    EXPECT_GT(top.transform().position().y, 3.9f);
    a->setBool("goBack", false);
    // The return is a state of its own: still running after 60 frames, finished within the next
    // 70.
    expectState("Return", 60);
    expectState("Rest", 70);
    EXPECT_NEAR(glm::length(top.transform().position() - upright), 0.f, 1e-3f);
    a->setBool("goUp", true);
    expectState("Fall", 120);
    // Down along its forward axis, lying just off the ground.
    EXPECT_GT(top.transform().position().z, 3.9f);
    EXPECT_LT(top.transform().position().y, 0.3f);
    // The flag that made the upright pole lean is tried again, and two seconds pass to show it has
    // no effect after the fall.
    a->setBool("goBack", true);
    frames(120);
    EXPECT_EQ(a->currentState(), "Fall") << "a fallen pole stays down";
}

TEST_F(Shipped, DialogSlidesOutOnHideAndBackForAPrompt) {
    Object& canvas = scene().createObject("Canvas");
    Object& dialog = scene().createObject("Dialog", &canvas);
    // A height other than zero shows that the slide keeps the dialog's own place and changes x
    // alone.
    dialog.transform().setLocalPosition({0.f, 120.f, 0.f});
    Animator& an = dialog.addComponent<Animator>();
    an.controller = "dialog";
    a = &an;
    frames(1);
    expectState("Shown");
    EXPECT_EQ(dialog.transform().localPosition(), Vec3(0.f, 120.f, 0.f));

    a->setBool("hideDialog", true);
    expectState("SlideOut");
    frames(60);
    EXPECT_EQ(a->currentState(), "Hidden");
    EXPECT_NEAR(dialog.transform().localPosition().x, -1400.f, 1e-3f);
    EXPECT_EQ(dialog.transform().localPosition().y, 120.f);

    // A prompt ("complete" false) brings it back; closing the prompt hides it again.
    a->setBool("complete", false);
    // hideDialog was never cleared, so a prompt has to bring the dialog back even while that flag
    // is on.
    expectState("SlideIn");
    frames(60);
    EXPECT_EQ(a->currentState(), "Shown");
    EXPECT_NEAR(dialog.transform().localPosition().x, 0.f, 1e-3f);
    a->setBool("complete", true);
    expectState("SlideOut", 1);
    frames(60);
    EXPECT_NEAR(dialog.transform().localPosition().x, -1400.f, 1e-3f);
}

}  // namespace
}  // namespace bp::test
