// Destination points: the trigger dispatch by the two tags, the water contact, the
// opening's fade and switch to play, the drop-off completing once, the arrows, the
// self-driving point, and the hero's collider firing a volume it is put inside.
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "camera/LookAtMe.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "world/DestinationPoint.h"

namespace bp::test {
namespace {

// GameConstants is global state that outlives a test's world. It is reset before each test so that
// nothing leaks in, and after it so that nothing leaks out to other suites in the same program.
class DestinationPoints : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// One point of level 2 with every reference set, a moving part beneath it, and the
// object that enters it.
struct PointScene {
    // Holds the world; the pointers below refer to objects in its scene and are good only as long
    // as it lives.
    WorldFixture f;
    Object* point = nullptr;
    DestinationPoint* dp = nullptr;
    Object *next = nullptr, *sceneToShow = nullptr, *patient = nullptr, *explosion = nullptr;
    // One motion sits on the point itself and one on a child, so that stopping only the point's
    // own can be told from stopping the whole subtree.
    ConstantMotion *ownMotion = nullptr, *wheelMotion = nullptr;
    Object* entering = nullptr;

    // Assembles the whole scene before go() and then runs one frame, so the point starts with its
    // references set and a test can send something into it straight away.
    PointScene(const std::string& pointTag, const std::string& enteringTag, int level = 2) : f(WorldOptions{level}) {
        point = &f.make("Point", pointTag);
        dp = &point->addComponent<DestinationPoint>();
        dp->gpm = f.gpm;
        next = &f.make("Next");
        sceneToShow = &f.make("SceneToShow");
        patient = &f.make("Patient");
        explosion = &f.make("Explosion");
        // These start switched off so that finding one active later proves the point switched it
        // on.
        for (Object* o : {next, sceneToShow, patient, explosion}) o->setActive(false);
        dp->nextDestination = next;
        dp->sceneToShow = sceneToShow;
        dp->patient = patient;
        dp->explosion = explosion;
        ownMotion = &point->addComponent<ConstantMotion>();
        wheelMotion = &f.make("Wheel", "Untagged", point).addComponent<ConstantMotion>();
        // "Player" stands for the fixture's own hero, whose body the point may hold; for other
        // tags a new object is made.
        if (enteringTag == "Player") {
            entering = f.hero;
        } else {
            entering = &f.make("Entering", enteringTag);
            entering->addComponent<Animator>();
        }
        f.go();
        f.frames(1);
    }
};

// What a point can visibly do, one flag for each effect. Everything defaults to false, so a test
// sets only the effects it expects and thereby claims that the others did not happen.
struct Effects {
    bool explosion = false, sceneToShow = false, patient = false, motionStopped = false;
    bool hit = false, openingEnds = false;
    bool fade = false, prompt = false, carried = false, pointOff = false, next = false;
    bool cutSceneOff = false, patientFlags = false, heroHeld = false, completes = false;
};

// Reads the effects from the world's present state without advancing time. Delayed steps therefore
// show as pending calls (openingEnds, completes) and not as their results.
Effects observe(PointScene& s) {
    Effects e;
    e.explosion = s.explosion->activeSelf();
    e.sceneToShow = s.sceneToShow->activeSelf();
    e.patient = s.patient->activeSelf();
    // Both motions must be off; if only one has stopped the flag stays false.
    e.motionStopped = !s.ownMotion->enabled() && !s.wheelMotion->enabled();
    if (Animator* a = s.entering->getComponent<Animator>()) e.hit = a->getBool("hit");
    // The opening's end takes two delayed calls, and both must be pending.
    e.openingEnds = s.dp->isInvoking("startFade") && s.dp->isInvoking("resumeGame");
    e.fade = s.f.fading();
    e.prompt = s.f.logged(DestinationPoint::kDropPrompt);
    e.carried = s.f.carried->activeSelf();
    e.pointOff = !s.point->activeSelf();
    e.next = s.next->activeSelf();
    // The cut-scene sets are indexed from 0, so level 2's is at 1. This flag only means something
    // in a level 2 world, which is PointScene's default.
    e.cutSceneOff = !s.f.cutScenes[1]->activeSelf();
    e.patientFlags = GameConstants::isPatient && GameConstants::isCarryingPatient;
    e.heroHeld = s.f.heroBody->isKinematic;
    e.completes = s.dp->isInvoking("Complete");
    return e;
}

// Compares flag by flag with EXPECT, so one run names every effect that differs. A flag added to
// Effects has to be read in observe() and compared here too, or it goes unchecked.
void expectEffects(PointScene& s, const Effects& want) {
    const Effects got = observe(s);
    EXPECT_EQ(got.explosion, want.explosion) << "explosion";
    EXPECT_EQ(got.sceneToShow, want.sceneToShow) << "cut-scene set";
    EXPECT_EQ(got.patient, want.patient) << "injured civilian";
    EXPECT_EQ(got.motionStopped, want.motionStopped) << "constant motion on the point and beneath it";
    EXPECT_EQ(got.hit, want.hit) << "\"hit\" of the struck object";
    EXPECT_EQ(got.openingEnds, want.openingEnds) << "startFade and resumeGame requested";
    EXPECT_EQ(got.fade, want.fade) << "fade";
    EXPECT_EQ(got.prompt, want.prompt) << "drop prompt";
    EXPECT_EQ(got.carried, want.carried) << "carried patient";
    EXPECT_EQ(got.pointOff, want.pointOff) << "point deactivated";
    EXPECT_EQ(got.next, want.next) << "next destination";
    EXPECT_EQ(got.cutSceneOff, want.cutSceneOff) << "level 2's cut-scene set removed";
    EXPECT_EQ(got.patientFlags, want.patientFlags) << "isPatient and isCarryingPatient";
    EXPECT_EQ(got.heroHeld, want.heroHeld) << "hero's body kinematic";
    EXPECT_EQ(got.completes, want.completes) << "Complete requested";
}

TEST_F(DestinationPoints, EachRowOfTheDispatchTableDoesItsStepsAndNoOthers) {
    struct Row {
        const char* point;
        const char* entering;
        Effects want;
    };
    // Expected effects by pair of tags. An "Enemy" point struck by "sno" shows the whole impact,
    // while "basket" only sets the struck object's "hit"; both request the end of the opening.
    Effects impact;
    impact.explosion = impact.sceneToShow = impact.patient = impact.motionStopped = impact.openingEnds = true;
    Effects struck;
    struck.hit = struck.openingEnds = true;
    Effects pickUp;
    pickUp.fade = pickUp.prompt = pickUp.carried = pickUp.pointOff = pickUp.next = true;
    pickUp.cutSceneOff = pickUp.patientFlags = true;
    Effects dropOff;
    dropOff.heroHeld = dropOff.fade = dropOff.completes = true;
    Effects basket;
    basket.heroHeld = basket.fade = true;
    // Builds on the basket's effects: the hero is held and the view fades, and the point also
    // switches itself off.
    Effects sno = basket;
    sno.pointOff = true;
    Effects fire = sno;
    const Row rows[] = {
        {"Enemy", "sno", impact},     {"Enemy", "basket", struck}, {"Start", "Player", pickUp},
        {"Finish", "Player", dropOff}, {"basket", "Player", basket}, {"sno", "Player", sno},
        {"fire", "Player", fire},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.point) + " entered by " + r.entering);
        // SetUp() runs once for the whole test, not once per row. Without this the patient flags
        // set by the "Start" row would still be true in the rows after it.
        GameConstants::resetAll();
        PointScene s(r.point, r.entering);
        // Drops the lines written while the world started, so the prompt and the entry line can
        // only come from the entry itself.
        s.f.engine->log().clear();
        s.f.enter(*s.point, *s.entering);
        expectEffects(s, r.want);
        EXPECT_TRUE(s.f.logged(std::string("DestinationPoint: ") + r.entering + " entered " + r.point));
    }
}

// The "basket", "sno" and "fire" points hold the hero and fade; their scene, 1.3 s on
// with the view black, gives play back: the body, a patient carried handed over, the
// point's scene and its next point.
TEST_F(DestinationPoints, TheBasketSnoAndFireScenesGivePlayBackWhileTheViewIsBlack) {
    for (const char* tag : {"basket", "sno", "fire"}) {
        for (bool carrying : {false, true}) {
            SCOPED_TRACE(std::string(tag) + (carrying ? " carrying" : ""));
            GameConstants::resetAll();
            PointScene s(tag, "Player");
            // Carrying is spread over the visible patient, the manager's toggle and two global
            // flags; the scene is put in the state a pick-up leaves, without playing one.
            if (carrying) {
                s.f.carried->setActive(true);
                s.f.gpm->togglePatient(true);
                GameConstants::isCarryingPatient = GameConstants::isPatient = true;
            }
            // The offsets below count from this moment and not from the previous runFor(), so 1.25
            // and then 1.32 close in on the 1.3 s mark from both sides.
            const double t0 = s.f.now();
            s.f.enter(*s.point, *s.f.hero);
            s.f.runFor(t0, 1.25);
            EXPECT_TRUE(s.f.heroBody->isKinematic) << "held through the fade";
            EXPECT_FALSE(s.sceneToShow->activeSelf());
            EXPECT_FALSE(s.next->activeSelf());
            // Before the mark the carrying state is whatever it was on entry: the patient is
            // handed over with the rest, not at the moment of contact.
            EXPECT_EQ(GameConstants::isCarryingPatient, carrying);
            s.f.runFor(t0, 1.32);
            EXPECT_FALSE(s.f.heroBody->isKinematic);
            EXPECT_TRUE(s.sceneToShow->activeSelf());
            EXPECT_TRUE(s.next->activeSelf());
            EXPECT_FALSE(GameConstants::isCarryingPatient);
            EXPECT_FALSE(GameConstants::isPatient);
            EXPECT_FALSE(s.f.carried->activeSelf());
            // This point has a patient reference as well, but only the "Enemy" impact is expected
            // to show it.
            EXPECT_FALSE(s.patient->activeSelf()) << "the cut-scene's own patient is not this one";
            EXPECT_FALSE(s.f.logContains("nothing shows"));
        }
    }
}

TEST_F(DestinationPoints, AnythingButTheHeroEnteringAHeroPointOnlyWritesTheLine) {
    for (const char* pointTag : {"Start", "Finish", "basket", "sno", "fire"}) {
        for (const char* other : {"Enemy", "Untagged", "sno", "basket"}) {
            SCOPED_TRACE(std::string(pointTag) + " entered by " + other);
            GameConstants::resetAll();
            PointScene s(pointTag, other);
            // Counting the pending calls also catches a delayed call under a name observe()
            // doesn't ask about.
            const std::size_t calls = s.f.scene().pendingDelayedCalls();
            s.f.enter(*s.point, *s.entering);
            // A default Effects has every flag false, so this demands that nothing happened at
            // all.
            expectEffects(s, Effects{});
            EXPECT_EQ(s.f.scene().pendingDelayedCalls(), calls);
            EXPECT_TRUE(s.f.logged(std::string("DestinationPoint: ") + other + " entered " + pointTag));
        }
    }
}

TEST_F(DestinationPoints, AHeliPointNeitherTurnsTheArrowsNorReactsToAnything) {
    PointScene s("Heli", "Player");
    // The point has already started by now, so a null target shows that starting it did not claim
    // the arrows.
    for (Object* a : s.f.arrows) EXPECT_EQ(a->getComponent<MyLookAt>()->target.get(), nullptr);
    for (const char* other : {"Player", "sno", "basket", "Enemy"}) {
        // The hero exists already and is reused; the other visitors are made on the spot, with the
        // tag as their name too.
        Object& who = std::string(other) == "Player" ? *s.f.hero : s.f.make(other, other);
        s.f.enter(*s.point, who);
    }
    expectEffects(s, Effects{});
}

TEST_F(DestinationPoints, ThePointThatStartsLastHoldsTheArrowsExceptWaterHeliAndPlayerPoints) {
    WorldFixture f;
    // Makes a point that is inactive before its component is added. It then starts only when the
    // test activates it, which lets the test choose the order of starts whatever the order of
    // creation.
    auto point = [&](const std::string& name, const std::string& tag) {
        Object& o = f.make(name, tag);
        o.setActive(false);
        o.addComponent<DestinationPoint>().gpm = f.gpm;
        return &o;
    };
    Object* start = point("StartPoint", "Start");
    Object* finish = point("FinishPoint", "Finish");
    Object* water = point("Lake", "Water");
    Object* heli = point("Pad", "Heli");
    Object* player = point("Follower", "Player");
    f.go();
    // True only when every arrow aims at the object; a single one left on an earlier target fails
    // it.
    auto arrowsAt = [&](Object* o) {
        for (Object* a : f.arrows)
            if (a->getComponent<MyLookAt>()->target.get() != o) return false;
        return true;
    };
    start->setActive(true);
    f.frames(1);
    EXPECT_TRUE(arrowsAt(start));
    // Each of these starts after the "Start" point and would take the arrows if its tag were not
    // an exception.
    for (Object* o : {water, heli, player}) {
        o->setActive(true);
        f.frames(1);
        EXPECT_TRUE(arrowsAt(start)) << o->tag() << " leaves the arrows alone";
    }
    finish->setActive(true);
    f.frames(1);
    EXPECT_TRUE(arrowsAt(finish));

    // A look-at marker started later takes them over, and a point after it takes them back.
    Object& marker = f.make("Marker");
    marker.addComponent<LookAtMe>().gpm = f.gpm;
    f.frames(1);
    EXPECT_TRUE(arrowsAt(&marker));
    // The earlier holder goes away and a new point starts after the marker, so the latest start
    // decides and not the kind of component.
    finish->setActive(false);
    Object* again = point("Again", "Start");
    again->setActive(true);
    f.frames(1);
    EXPECT_TRUE(arrowsAt(again));
}

TEST_F(DestinationPoints, TheImpactFadesAtFiveSecondsAndHandsOverToPlayAtSixPointTwo) {
    // The level is global and set before the world is built, so the world starts up with it in
    // place.
    GameConstants::activeLevel = 2;
    WorldFixture f(WorldOptions{2, false, false, true});
    Object& car = f.make("Car", "Enemy");
    auto& dp = car.addComponent<DestinationPoint>();
    dp.gpm = f.gpm;
    Object& next = f.make("FirstPoint", "Start");
    next.setActive(false);
    dp.nextDestination = &next;
    Object& pump = f.make("Pump", "sno");
    f.go();
    f.frames(1);
    // A premise of the test: if the main camera were already on, its coming on at 6.2 s would
    // prove nothing.
    ASSERT_FALSE(f.mainCam->activeSelf()) << "level 2 opens on its cut-scene";
    f.enter(car, pump);
    const double t0 = f.now();
    // Each deadline is tested just before and right at its time: the fade between 4.98 and 5.0 s,
    // the switch to play between 6.18 and 6.2 s. A target of 0 is the clear view and 1 the black
    // one.
    f.runFor(t0, 4.98);
    EXPECT_EQ(f.render->fade().target(), 0.f);
    f.runFor(t0, 5.0);
    EXPECT_EQ(f.render->fade().target(), 1.f);
    f.runFor(t0, 6.18);
    EXPECT_TRUE(f.cutCams[1]->activeSelf());
    EXPECT_FALSE(f.mainCam->activeSelf());
    EXPECT_FALSE(next.activeSelf());
    f.runFor(t0, 6.2);
    EXPECT_FALSE(f.cutCams[1]->activeSelf());
    EXPECT_TRUE(next.activeSelf());
    EXPECT_TRUE(f.mainCam->activeSelf());
    EXPECT_TRUE(f.dialog->activeSelf()) << "the briefing comes up";
    // Camera 1 belongs to level 2 and is the only one switched off; the other nine must stay as
    // they were.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.cutCams[static_cast<std::size_t>(i)]->activeSelf(), i != 1) << "camera " << i;
}

TEST_F(DestinationPoints, ResumeGameSwitchesOffTheCutSceneCameraOfTheActiveLevel) {
    WorldFixture f(WorldOptions{3});
    Object& p = f.make("Point", "Start");
    auto& dp = p.addComponent<DestinationPoint>();
    dp.gpm = f.gpm;
    f.go();
    f.frames(1);
    // Called directly and not through the delayed request, so no time has to pass before the
    // checks.
    dp.resumeGame();
    // For level 3 the camera to go off is index 2, the level less one.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.cutCams[static_cast<std::size_t>(i)]->activeSelf(), i != 2) << "camera " << i;
    EXPECT_TRUE(f.mainCam->activeSelf());
    EXPECT_TRUE(f.dialog->activeSelf());
}

TEST_F(DestinationPoints, TwoDropOffEntriesHalfASecondApartCompleteOnceAtOnePointTwoSeconds) {
    PointScene s("Finish", "Player");
    s.f.enter(*s.point, *s.f.hero);
    // Taken after the first entry, whose completion is due at 1.2 s; that of the second entry, at
    // 0.5 s, is due at 1.7 s.
    const double t0 = s.f.now();
    s.f.runFor(t0, 0.5);
    // Releases the hero by hand, since he is still held from the first entry and a second hold
    // could not be seen otherwise.
    s.f.heroBody->setKinematic(false);
    s.f.enter(*s.point, *s.f.hero);
    EXPECT_TRUE(s.f.heroBody->isKinematic) << "each entry holds the hero";
    s.f.runFor(t0, 1.18);
    EXPECT_FALSE(s.f.completePanel->activeSelf());
    s.f.runFor(t0, 1.2);
    EXPECT_TRUE(s.f.completePanel->activeSelf());
    // The flag that the second Complete meets when it comes due, and which keeps the level from
    // being completed twice.
    EXPECT_TRUE(s.dp->completeTimeCheck);
    EXPECT_EQ(GameConstants::activeLevel, 3);
    // Completing stops the clock, so the second Complete can't come due until play goes on.
    EXPECT_EQ(s.f.engine->timeScale(), 0.f);
    // Play goes on from the panel; the second entry's Complete comes due and does nothing.
    s.f.gpm->toggleComplatePanel(false);
    s.f.runFor(t0, 2.0);
    // Both delayed calls ran and wrote their line, but only the first completed the level; a
    // second completion would have moved activeLevel on to 4.
    EXPECT_EQ(s.f.logCount("DestinationPoint: complete"), 2);
    EXPECT_EQ(s.f.logCount("Level Complete"), 1);
    EXPECT_EQ(GameConstants::activeLevel, 3);
    EXPECT_FALSE(s.f.completePanel->activeSelf());
}

TEST_F(DestinationPoints, WaterFailsTheLevelOnceByContactButNeverByTrigger) {
    PointScene s("Water", "Player");
    s.f.enter(*s.point, *s.f.hero);
    s.f.frames(1);
    EXPECT_FALSE(s.f.failPanel->activeSelf()) << "a trigger entry is not a touch of the water";
    Object& boat = s.f.make("Boat", "Vehicle");
    // A contact by something other than the hero is written to the log and has no further effect:
    // the one-time flag stays clear.
    s.f.touch(*s.point, boat);
    EXPECT_FALSE(s.dp->oneTimeCheck);
    EXPECT_TRUE(s.f.logged("DestinationPoint: contact of Vehicle with Water"));
    s.f.touch(*s.point, *s.f.hero);
    EXPECT_TRUE(s.dp->oneTimeCheck);
    EXPECT_TRUE(s.f.failPanel->activeSelf());
    EXPECT_EQ(s.f.engine->timeScale(), 0.f);
    // The flag set by the first touch makes this one do nothing, so "Game Over" is logged once.
    s.f.touch(*s.point, *s.f.hero);
    EXPECT_EQ(s.f.logCount("Game Over"), 1);
}

TEST_F(DestinationPoints, ASelfDrivingPointRunsTenMetresASecondAlongItsForwardAndStopsWhenPaused) {
    WorldFixture f;
    Object& car = f.make("Car", "Enemy");
    // A quarter turn about y swings forward from +z to +x, so the distance must show up in x while
    // z stays at 0.
    car.transform().setLocalEulerAngles(Vec3(0.f, 90.f, 0.f));
    car.addComponent<DestinationPoint>().updateCheck = true;
    f.go();
    // Sixty frames of 1/60 s make one second, hence 10 metres.
    f.frames(60);
    EXPECT_NEAR(car.transform().position().x, 10.f, 1e-3f);
    EXPECT_NEAR(car.transform().position().z, 0.f, 1e-3f);
    // With the time scale at 0 the frames still run but no game time passes, so the car must stay
    // where it is.
    f.engine->setTimeScale(0.f);
    f.frames(30);
    EXPECT_NEAR(car.transform().position().x, 10.f, 1e-3f);
}

TEST_F(DestinationPoints, TheHerosColliderFiresTheVolumeItIsPutInside) {
    WorldFixture f(WorldOptions{2, true});
    auto& capsule = f.hero->addComponent<CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    // Half the height of 1.8 puts the capsule's foot at the hero's origin.
    capsule.setCenter(Vec3(0.f, 0.9f, 0.f));
    Object& hospital = f.make("Hospital", "Finish");
    hospital.transform().setLocalPosition(Vec3(40.f, 0.f, 40.f));
    auto& box = hospital.addComponent<BoxCollider>();
    box.setTrigger(true);
    box.setSize(Vec3(4.f, 3.f, 4.f));
    // Together with the object's position the trigger spans 38 to 42 in x and z and 0 to 3 in y.
    // The hero put at (40, 0, 40) is wholly inside it, without having crossed a side.
    box.setCenter(Vec3(0.f, 1.5f, 0.f));
    hospital.addComponent<DestinationPoint>().gpm = f.gpm;
    f.go();
    f.frames(10);
    // Shows that the hero is free after ten frames away from the volume, so the hold below is owed
    // to the move.
    EXPECT_FALSE(f.heroBody->isKinematic);
    f.hero->transform().setPosition(Vec3(40.f, 0.f, 40.f));
    f.frames(3);
    EXPECT_TRUE(f.heroBody->isKinematic);
    EXPECT_TRUE(f.logged("DestinationPoint: Player entered Finish"));
    // Slightly longer than the 1.2 s between a drop-off and its completion, so the panel must be
    // up.
    f.runFor(f.now(), 1.3);
    EXPECT_TRUE(f.completePanel->activeSelf());
}

}  // namespace
}  // namespace bp::test
