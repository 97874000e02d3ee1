// Obstacles, finish volumes, animated props and the breakable chain: the hero held
// and the warning blinking every 0.5 s, the failure 3 s after a hit, the completion 3 s
// after an "End" volume, the prop's toggle periods and pole, and a torn joint failing
// the level through the gameplay flow.
#include <gtest/gtest.h>

#include <string>

#include "WorldFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"
#include "platform/render/MeshRenderer.h"
#include "world/AnimationSet.h"
#include "world/ChainBreak.h"
#include "world/Obstacles.h"

namespace bp::test {
namespace {

// Checks world components against the game clock without waiting for real collisions: a test
// builds a scene, switches it on, hands a touch straight to the component through enter(), notes
// the time and then steps frames to moments measured from it. The obstacle scene runs animation
// but no physics, while the chain scene runs real physics, because a joint has to be overloaded by
// force. Outcomes are read from the flow's panels, the hero's body and the log. The flags in
// GameConstants are static and outlive a scene, so they are reset before and after a test.
class Props : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

struct ObstacleScene {
    WorldFixture f;
    Object* prop = nullptr;     // the animated parent
    Animator* propAnim = nullptr;
    Object* volume = nullptr;
    MeshRenderer* mesh = nullptr;
    Obstacles* obstacle = nullptr;

    // The fields are set while the world root is still inactive, so the obstacle has its flow,
    // warning material and mode before go() runs the creation steps. The volume is a child of the
    // prop, which puts the Animator above the obstacle and not on it. The one frame at the end
    // lets the start-ups run.
    ObstacleScene(const std::string& tag, bool isAnimator = false) : f(WorldOptions{2, false, true}) {
        prop = &f.make("Barrier");
        propAnim = &prop->addComponent<Animator>();
        propAnim->controller = "prop";
        volume = &f.make("Block", tag, prop);
        mesh = &volume->addComponent<MeshRenderer>();
        mesh->materials = {"Concrete"};
        obstacle = &volume->addComponent<Obstacles>();
        obstacle->gpm = f.gpm;
        obstacle->materialToRender = "Warning";
        obstacle->isAnimator = isAnimator;
        f.go();
        f.frames(1);
    }
    // Returns a reference into the mesh, so a caller that compares across frames must copy the
    // string first, as the blinking test does with `frozen`.
    const std::string& shown() const { return mesh->material(0); }
};

TEST_F(Props, AnObstacleHitBlinksHoldsTheHeroAndFailsTheLevelThreeSecondsLater) {
    ObstacleScene s("obstacle");
    EXPECT_EQ(s.obstacle->objectMaterial, "Concrete");
    const double t0 = s.f.now();
    s.f.enter(*s.volume, *s.f.hero);
    EXPECT_EQ(s.shown(), "Warning") << "the blinking starts at once";
    EXPECT_TRUE(s.f.heroBody->isKinematic);
    EXPECT_TRUE(s.f.crash->playing());
    // The moments lie 0.02 s before a switch, and the parity of whole half-seconds gives the
    // colour: 0.48 / 0.5 truncates to 0, even, so "Warning"; 0.98 gives 1, so "Concrete"; 2.48
    // gives 4, "Warning" again.
    for (double at : {0.48, 0.98, 1.48, 1.98, 2.48}) {
        // Counted from t0 and not from the previous stop, so the frame overshoot of one stop does
        // not add up over the loop.
        s.f.runFor(t0, at);
        EXPECT_EQ(s.shown(), static_cast<int>(at / 0.5) % 2 == 0 ? "Warning" : "Concrete") << "at " << at;
    }
    s.f.runFor(t0, 2.98);
    EXPECT_FALSE(s.f.failPanel->activeSelf());
    EXPECT_FALSE(s.f.mainCanvas->activeSelf()) << "level 2's opening has the HUD away";
    s.f.runFor(t0, 3.0);
    EXPECT_TRUE(s.f.failPanel->activeSelf());
    EXPECT_TRUE(s.f.mainCanvas->activeSelf());
    // The failure stops the clock, and the blinking with it.
    const std::string frozen = s.shown();
    // Plain frames are needed here: runFor() returns at once when the time scale is 0 and would
    // prove nothing.
    s.f.frames(120);
    EXPECT_EQ(s.shown(), frozen);
    EXPECT_EQ(s.propAnim->speed, 1.f) << "without isAnimator the prop keeps its animation";
}

TEST_F(Props, AnAnimatedObstacleFreezesItsAnimationAtTheHit) {
    ObstacleScene s("obstacle", true);
    s.propAnim->setBool("goBack", true);
    s.f.frames(30);
    // The time is read just before the hit and compared after thirty more frames, so a speed of 0
    // has to hold the pose and not merely be written.
    const float before = s.propAnim->normalizedTime();
    s.f.enter(*s.volume, *s.f.hero);
    EXPECT_EQ(s.propAnim->speed, 0.f);
    s.f.frames(30);
    EXPECT_FLOAT_EQ(s.propAnim->normalizedTime(), before);
    EXPECT_TRUE(s.f.logged("Obstacles: Block stops its animation"));
}

TEST_F(Props, TheHerosBodyIsFoundAboveThePartThatEntered) {
    ObstacleScene s("obstacle");
    // The foot carries the "Player" tag but no body of its own, so the hero's body turning
    // kinematic shows that the search climbs to the parent.
    Object& foot = s.f.make("Foot", "Player", s.f.hero);
    s.f.enter(*s.volume, foot);
    EXPECT_TRUE(s.f.heroBody->isKinematic);
}

TEST_F(Props, AnEndVolumeTakesTheHudAwayAndCompletesThreeSecondsLaterWithItBack) {
    ObstacleScene s("End");
    // Level 2 opens with the HUD hidden. Without switching it on first, the check that the volume
    // hides it would pass even if the volume did nothing.
    s.f.mainCanvas->setActive(true);
    const double t0 = s.f.now();
    s.f.enter(*s.volume, *s.f.hero);
    EXPECT_FALSE(s.f.mainCanvas->activeSelf());
    EXPECT_TRUE(s.f.heroBody->isKinematic);
    EXPECT_EQ(s.shown(), "Concrete") << "a finish volume does not blink";
    s.f.runFor(t0, 2.98);
    EXPECT_FALSE(s.f.completePanel->activeSelf());
    s.f.runFor(t0, 3.0);
    EXPECT_TRUE(s.f.completePanel->activeSelf());
    EXPECT_TRUE(s.f.mainCanvas->activeSelf());
}

TEST_F(Props, AnythingButTheHeroOnlyWritesTheLine) {
    for (const char* tag : {"obstacle", "End"}) {
        SCOPED_TRACE(tag);
        // SetUp() runs once per test and not once per pass of this loop, so the second scene needs
        // its own reset.
        GameConstants::resetAll();
        ObstacleScene s(tag);
        Object& car = s.f.make("TrafficCar", "Enemy");
        // The count is taken before the touch because the level's opening may have calls waiting;
        // what matters is that the car adds none.
        const std::size_t calls = s.f.scene().pendingDelayedCalls();
        s.f.enter(*s.volume, car);
        EXPECT_TRUE(s.f.logged("Obstacles: TrafficCar entered Block"));
        EXPECT_EQ(s.f.scene().pendingDelayedCalls(), calls);
        EXPECT_EQ(s.shown(), "Concrete");
        EXPECT_FALSE(s.f.crash->playing());
    }
}

TEST_F(Props, AnimationSetTogglesGoBackOnItsPeriodAndAPoleRisesForTheHero) {
    WorldFixture f;
    Object& pole = f.make("Pole", "pole");
    auto& anim = pole.addComponent<Animator>();
    auto& set = pole.addComponent<AnimationSet>();
    set.animator = &anim;
    Object& gate = f.make("Gate", "Untagged");
    auto& gateAnim = gate.addComponent<Animator>();
    auto& gateSet = gate.addComponent<AnimationSet>();
    gateSet.animator = &gateAnim;
    // The pole keeps the default period, which the checks below show to be 4 s; the gate's differs
    // so that a shared or ignored period would be noticed.
    gateSet.time = 1.5f;
    f.go();
    f.frames(1);  // both start here
    const double t0 = f.now();
    struct Check {
        double at;
        bool pole, gate;
    };
    // The pole flips at 4, 8 and 12 s, giving on, off, on. The gate flips at multiples of 1.5 s:
    // on at 1.5, off at 3, on at 4.5, off at 6, on at 7.5, off at 9, on at 10.5 and off at 12,
    // hence false at 4.0, true at 8.0 and 11.98, false at 12.0.
    for (const Check& c : {Check{3.98, false, false}, Check{4.0, true, false}, Check{7.98, true, true},
                           Check{8.0, false, true}, Check{11.98, false, true}, Check{12.0, true, false}}) {
        f.runFor(t0, c.at);
        EXPECT_EQ(anim.getBool("goBack"), c.pole) << "pole at " << c.at;
        EXPECT_EQ(gateAnim.getBool("goBack"), c.gate) << "gate (1.5 s) at " << c.at;
    }
    // The two touches that must not raise anything, a wrong visitor and a wrong tag, come before
    // the right one, while "goUp" is still false on both animators.
    Object& car = f.make("Car", "Enemy");
    f.enter(pole, car);
    f.enter(gate, *f.hero);
    EXPECT_FALSE(anim.getBool("goUp"));
    EXPECT_FALSE(gateAnim.getBool("goUp")) << "only a \"pole\" rises";
    f.enter(pole, *f.hero);
    EXPECT_TRUE(anim.getBool("goUp"));
    EXPECT_TRUE(f.logged("AnimationSet: Hero entered Pole"));
}

// A link hanging from the world on a joint that holds its weight; the pull tears it.
struct ChainScene {
    WorldFixture f;
    Object* link = nullptr;
    RigidBody* body = nullptr;
    Joint* joint = nullptr;

    // The fixture starts physics with zero gravity, so it is set here to give the link a weight.
    // The anchor is half the box's height above its centre, at the top edge, and the hero is made
    // kinematic so that forces leave him alone. Thirty frames then let the joint take the load.
    ChainScene() : f(WorldOptions{2, true}) {
        f.physics->setGravity(Vec3(0.f, -9.81f, 0.f));
        link = &f.make("Chain", "Untagged");
        link->transform().setLocalPosition(Vec3(0.f, 5.f, 0.f));
        link->addComponent<BoxCollider>().setSize(Vec3(0.2f, 1.f, 0.2f));
        body = &link->addComponent<RigidBody>();
        joint = &link->addComponent<Joint>();
        joint->anchor = Vec3(0.f, 0.5f, 0.f);
        joint->breakForce = 50.f;
        link->addComponent<ChainBreak>();
        f.heroBody->setKinematic(true);
        f.go();
        f.frames(30);
    }
    // Pulls with 400 against a break force of 50, well past the limit, and runs frames because the
    // joint can break only in a physics step.
    void tear() {
        body->addForce(Vec3(0.f, -400.f, 0.f));
        f.frames(3);
    }
};

TEST_F(Props, ATornChainFailsTheLevelOnTheFlowsNextFrame) {
    ChainScene s;
    // Also proves that the joint carried the link through the constructor's thirty frames;
    // otherwise the tear below would show nothing.
    EXPECT_FALSE(GameConstants::isLevelFail);
    s.tear();
    EXPECT_TRUE(s.joint->broken());
    EXPECT_TRUE(GameConstants::isLevelFail);
    EXPECT_TRUE(s.f.logContains("ChainBreak: the chain broke with a force of"));
    s.f.frames(1);
    EXPECT_TRUE(s.f.failPanel->activeSelf());
    EXPECT_EQ(s.f.engine->timeScale(), 0.f);
}

TEST_F(Props, AChainTornAfterTheLevelIsCompleteStillRaisesTheFlagButShowsNoFailure) {
    ChainScene s;
    s.f.gpm->LevelComplete();
    s.f.gpm->toggleComplatePanel(false);  // play on, so the physics steps run
    s.tear();
    EXPECT_TRUE(GameConstants::isLevelFail);
    // One frame is enough for the failure to show in the test above, so two without a panel mean
    // that the completed level holds it back.
    s.f.frames(2);
    EXPECT_FALSE(s.f.failPanel->activeSelf());
}

}  // namespace
}  // namespace bp::test
