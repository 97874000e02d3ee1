/*
 * Drives the hero's controls through the game manager: punching, shield throwing, flight, the
 * carrying pose and the joystick flag. Each test starts from a new mission that has run one frame,
 * calls a control, then moves the clock with at() and reads the outcome from the animator's flags,
 * GameConstants or the scene's objects. Most effects are delayed or recomputed per frame, so the
 * check times matter as much as the calls. GameConstants is shared by the whole process and is
 * reset around each test.
 */
#include <gtest/gtest.h>

#include "MissionFixture.h"

namespace bp::test {
namespace {

class Abilities : public ::testing::Test {
protected:
    // The constants are reset before the mission is built, so nothing from an earlier test leaks
    // into its setup. t0 is read after the first frame, so at(0.5) means half a second after that
    // frame.
    void SetUp() override {
        GameConstants::resetAll();
        f = std::make_unique<MissionFixture>();
        f->frames(1);
        t0 = f->engine->clock().now;
    }
    void TearDown() override { GameConstants::resetAll(); }
    // Runs to `sec` after the test's start.
    void at(double sec) { f->runUntil(t0 + sec + 1e-4); }
    bool flag(const char* name) const { return f->heroAnim->getBool(name); }
    // Counts by name, leaves out the template by its address, and skips copies already marked for
    // destruction but still in the scene.
    int thrownShields() const {
        int n = 0;
        f->scene().forEachObject([&](Object& o) {
            if (o.name() == "ThrownShield" && &o != f->shieldTemplate && !o.destroyRequested()) ++n;
        });
        return n;
    }

    std::unique_ptr<MissionFixture> f;
    double t0 = 0.0;
};

// Each punch books its own reset one second out, and a second tap does not cancel the first. Taps
// at 0 and 0.5 s therefore give resets at 1.0 and 1.5 s.
TEST_F(Abilities, SecondPunchIsCutShortByTheFirstPunchsReset) {
    f->gpm->togglePunch(true);
    EXPECT_TRUE(flag("punch"));
    EXPECT_TRUE(GameConstants::isAttacking);
    at(0.5);
    f->gpm->togglePunch(true);
    at(0.97);
    EXPECT_TRUE(flag("punch"));
    at(1.0);
    EXPECT_FALSE(flag("punch")) << "the first punch's reset ends the second one too";
    EXPECT_FALSE(GameConstants::isAttacking);
    // Something else raising the flag in between is cleared again by the second reset.
    f->heroAnim->setBool("punch", true);
    GameConstants::isAttacking = true;
    // Between the two resets, so the flag raised by hand must still stand.
    at(1.47);
    EXPECT_TRUE(GameConstants::isAttacking);
    at(1.5);
    EXPECT_FALSE(flag("punch"));
    EXPECT_FALSE(GameConstants::isAttacking);
}

// Releasing the button lowers the animator's flag at once but does not touch isAttacking.
TEST_F(Abilities, PunchReleaseLeavesTheAttackFlag) {
    f->gpm->togglePunch(true);
    f->gpm->togglePunch(false);
    EXPECT_FALSE(flag("punch"));
    EXPECT_TRUE(GameConstants::isAttacking);
}

// The hero's death raises "isDead" on his animator (the Player's death sequence): from
// then on neither control may hurt anyone.
TEST_F(Abilities, ADeadHeroNeitherPunchesNorThrowsTheShield) {
    f->heroAnim->setBool("isDead", true);
    f->gpm->togglePunch(true);
    f->gpm->throwShield();
    EXPECT_FALSE(flag("punch"));
    EXPECT_FALSE(GameConstants::isAttacking);
    EXPECT_FALSE(flag("throw"));
    // Well past the 0.75 s a throw needs to release its copy, so a throw that was merely delayed
    // would show here.
    at(2.0);
    EXPECT_EQ(thrownShields(), 0);
    EXPECT_TRUE(f->shield->activeSelf()) << "the carried shield never left his arm";
    EXPECT_FALSE(f->gpm->shieldCheckValue());
}

// The tap at 0 releases its copy by 0.75 s and the tap at 0.5 is ignored. The tap at 0.9 is
// accepted and releases its copy by 0.9 + 0.75 = 1.65 s.
TEST_F(Abilities, ShieldTapsAtZeroHalfAndNineTenthsThrowTwice) {
    f->gpm->throwShield();
    EXPECT_TRUE(flag("throw"));
    at(0.5);
    f->gpm->throwShield();  // still blocked
    at(0.72);
    EXPECT_EQ(thrownShields(), 0);
    EXPECT_TRUE(f->shield->activeSelf());
    at(0.75);
    EXPECT_EQ(thrownShields(), 1);
    EXPECT_FALSE(f->shield->activeSelf());
    at(0.8);
    EXPECT_FALSE(flag("throw"));
    EXPECT_FALSE(f->gpm->shieldCheckValue());
    at(0.9);
    f->gpm->throwShield();
    EXPECT_TRUE(flag("throw"));
    // 0.65 s after the second accepted tap its copy is not out yet, while the carried shield is
    // back from the first throw.
    at(1.55);
    EXPECT_EQ(thrownShields(), 1);
    EXPECT_TRUE(f->shield->activeSelf());
    at(1.65);
    EXPECT_EQ(thrownShields(), 2);
    EXPECT_FALSE(f->shield->activeSelf());
    // 0.8 s after the second release the carried shield is on the arm again.
    at(2.45);
    EXPECT_TRUE(f->shield->activeSelf());
}

TEST_F(Abilities, ThrownShieldStartsAtTheThrowPointAndLivesTenSeconds) {
    const Vec3 from = f->shieldPOS->transform().position();
    f->gpm->throwShield();
    at(0.75);
    Object* copy = nullptr;
    f->scene().forEachObject([&](Object& o) {
        if (o.name() == "ThrownShield" && &o != f->shieldTemplate) copy = &o;
    });
    ASSERT_TRUE(copy);
    EXPECT_NEAR(glm::distance(copy->transform().position(), from), 0.f, 1e-5f);
    EXPECT_EQ(copy->tag(), "shield");
    // The Ref turns false once the object is gone, where the raw pointer would dangle.
    Ref<Object> alive(copy);
    // The life runs from the release, not the tap: this moment is 10.65 s after the tap and the
    // copy must still exist.
    at(0.75 + 9.9);
    EXPECT_TRUE(alive);
    at(0.75 + 10.05);
    EXPECT_FALSE(alive);
}

// jumpFactor is the rise in each 1/60 s: once a frame as it stood, a 15 frames a
// second phone lifted the hero a quarter as high as a 60 one.
TEST_F(Abilities, LiftRisesAsFastAtAnyFrameRateAndOutlastsAPause) {
    const float y0 = f->hero->transform().position().y;
    f->gpm->toggleFlying();
    EXPECT_FALSE(f->punchBtn->activeSelf());
    EXPECT_TRUE(f->gpm->initialFlight);
    f->frames(10);
    EXPECT_NEAR(f->hero->transform().position().y, y0 + 10 * f->gpm->jumpFactor, 1e-4f);

    // At a quarter of the frame rate each frame lifts four times as far.
    for (int i = 0; i < 5; ++i) f->engine->runFrame(1.f / 15.f);
    // Five frames of 1/15 s count as twenty of 1/60 s, so the total is 10 + 20 = 30 steps.
    EXPECT_NEAR(f->hero->transform().position().y, y0 + 30 * f->gpm->jumpFactor, 1e-4f);

    // Paused, the hero keeps rising while startFlying waits.
    f->engine->setTimeScale(0.f);
    f->frames(20);
    EXPECT_TRUE(f->gpm->initialFlight);
    EXPECT_NEAR(f->hero->transform().position().y, y0 + 50 * f->gpm->jumpFactor, 1e-3f);
    f->engine->setTimeScale(1.f);
    at(1.0);
    EXPECT_FALSE(f->gpm->initialFlight);
    const float top = f->hero->transform().position().y;
    // Once initialFlight has dropped, further frames must not add any height.
    f->frames(5);
    EXPECT_FLOAT_EQ(f->hero->transform().position().y, top);
}

// The second tap brings the punch button back but leaves the lift's timer alone, which still ends
// it one second after the first tap.
TEST_F(Abilities, SecondFlyTapShowsPunchButtonButTheLiftGoesOn) {
    f->gpm->toggleFlying();
    at(0.3);
    f->gpm->toggleFlying();
    EXPECT_TRUE(f->punchBtn->activeSelf());
    EXPECT_FALSE(f->gpm->reverseCheck);
    EXPECT_TRUE(f->gpm->initialFlight);
    at(1.0);
    EXPECT_FALSE(f->gpm->initialFlight);
}

TEST_F(Abilities, CarryingPoseFollowsGroundedThenFlyAndOverridesAManualDrop) {
    GameConstants::isCarryingPatient = true;
    f->gpm->togglePatient(true);
    // While a patient is carried, the pose is on when either Grounded or Fly is set and off when
    // neither is.
    struct Case { bool grounded, fly, pose; } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        f->heroAnim->setBool("Grounded", c.grounded);
        f->heroAnim->setBool("Fly", c.fly);
        f->frames(1);
        EXPECT_EQ(flag("isPatient"), c.pose) << "Grounded " << c.grounded << " Fly " << c.fly;
    }
    f->heroAnim->setBool("Grounded", true);
    f->frames(1);
    f->gpm->togglePatient(false);
    EXPECT_FALSE(flag("isPatient"));
    f->frames(1);
    EXPECT_TRUE(flag("isPatient")) << "carrying puts the pose back the next frame";

    // With the carrying flag down, no later frame raises the pose again, so the manual drop holds.
    GameConstants::isCarryingPatient = false;
    f->gpm->togglePatient(false);
    f->frames(1);
    EXPECT_FALSE(flag("isPatient"));
}

TEST_F(Abilities, JoystickFlagIsCopiedEveryFrame) {
    f->gpm->toggleJoystick(true);
    EXPECT_TRUE(GameConstants::joystickCheck);
    // The animator's flag follows the constant through the per-frame update, so a frame has to run
    // before it is read.
    f->frames(1);
    EXPECT_TRUE(flag("isPatient2"));
    f->gpm->toggleJoystick(false);
    f->frames(1);
    EXPECT_FALSE(flag("isPatient2"));
}

}  // namespace
}  // namespace bp::test
