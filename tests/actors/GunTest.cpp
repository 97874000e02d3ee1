/*
 * Fires a gunman's gun at a motionless hero and checks when it shoots, where the line ends and
 * what a hit does. Each test builds its own Range, whose constructor runs the frame of the gun's
 * first attempt and keeps that time in startedAt, from which the timed waits are counted. With the
 * default interval the attempts come one second apart, so a gun allowed to shoot early in the
 * cycle fires at 1, 2 and 3 s, each shot taking 1 health.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"

namespace bp::test {
namespace {

// An unaware gunman at the origin facing +Z (so its gun is left to the test) and the
// hero 3 m in front of its gun, held still.
struct Range : EnemyRange {
    Gunman g;
    double startedAt = 0.0;
    Range() {
        g = gunman("Shooter", Vec3(0.f));
        heroBody->setKinematic(true);
        placeHero(Vec3(0.25f, 0.f, 3.f));
        frames(1);  // the gun starts: its first attempt is now
        startedAt = now();
    }
    // Writes a field by its registered name, for values the test has no direct access to. A failed
    // ASSERT here returns only from this helper: the failure is recorded, but the calling test
    // runs on.
    void setField(Component& c, const char* type, const char* field, const Value& v) {
        std::string err;
        ASSERT_TRUE(registry.find(type)->field(field)->set(c, v, err)) << err;
    }
};

TEST(Gun, WithShouldShowOffTheCycleRunsSilently) {
    Range r;
    for (int i = 0; i < 200; ++i) {
        r.frames(1);
        ASSERT_FALSE(r.g.line->enabled());
        ASSERT_FALSE(r.g.sound->playing());
    }
    EXPECT_EQ(r.g.gun->shotsFired(), 0);
    EXPECT_EQ(r.heroPlayer->currentHealth, 3);
    EXPECT_FLOAT_EQ(r.g.gun->nextFireTime(), 0.f);
    EXPECT_TRUE(r.g.gun->isInvoking("hideMuzzleFire") || r.g.gun->isInvoking("showMuzzleFire"))
        << "the cycle goes on";
}

TEST(Gun, TheFirstShotWaitsForTheNextAttemptThenShowsForSevenHundredthsOfASecond) {
    Range r;
    r.runUntil(r.startedAt + 0.5);
    r.g.gun->shouldShow = true;
    r.runUntil(r.startedAt + 0.98);
    EXPECT_EQ(r.g.gun->shotsFired(), 0) << "no shot the moment the gun is allowed";
    r.runUntil(r.startedAt + 1.0);
    ASSERT_EQ(r.g.gun->shotsFired(), 1) << "the next attempt, 2 x interval after the last";
    const double shotAt = r.now();
    EXPECT_TRUE(r.g.line->enabled());
    EXPECT_TRUE(r.g.sound->playing());
    EXPECT_EQ(r.heroPlayer->currentHealth, 2);
    EXPECT_FLOAT_EQ(r.heroBar->value, 2.f);
    EXPECT_NEAR(r.g.gun->nextFireTime(), float(shotAt) + 0.25f, 1e-4f);
    // The line runs from the muzzle to where the ray met the hero's capsule.
    EXPECT_NEAR(glm::distance(r.g.line->worldStart(), r.g.muzzle->transform().position()), 0.f, 1e-4f);
    // The hero stands at z = 3 and his capsule has a radius of 0.3, so the ray meets it at 2.7.
    EXPECT_NEAR(r.g.line->worldEnd().z, 3.f - 0.3f, 0.02f);

    r.runUntil(shotAt + 0.05);
    EXPECT_TRUE(r.g.line->enabled());
    r.runUntil(shotAt + 0.09);
    EXPECT_FALSE(r.g.line->enabled());
    r.runUntil(shotAt + 0.97);
    EXPECT_EQ(r.g.gun->shotsFired(), 1);
    r.runUntil(shotAt + 1.0);
    EXPECT_EQ(r.g.gun->shotsFired(), 2) << "one shot a cycle";
}

TEST(Gun, FireRateThinsACycleFasterThanItself) {
    Range r;
    r.g.gun->gunDamage = 0;
    // Attempts now come every 2 x 0.1 = 0.2 s, but a shot bars the next for 0.25 s. The attempt at
    // 0.2 s is refused and the one at 0.4 s fires, hence the 0.4 s spacing expected below.
    r.g.gun->interval = 0.1f;  // takes effect from the next delayed call
    r.g.gun->shouldShow = true;
    r.runUntil(r.startedAt + 1.0);  // the slow first cycle runs out
    std::vector<double> shots;
    int seen = r.g.gun->shotsFired();
    while (r.now() < r.startedAt + 5.0) {
        r.frames(1);
        if (r.g.gun->shotsFired() != seen) {
            seen = r.g.gun->shotsFired();
            shots.push_back(r.now());
        }
    }
    ASSERT_GE(shots.size(), 8u);
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.4, 0.02) << i;
}

TEST(Gun, AShotExactlyAtNextFireDoesNotFire) {
    Range r;
    r.frames(5);
    r.g.gun->shouldShow = true;
    // Narrowed to float as nextFire is, so the two can be exactly equal. No frame runs from here
    // on, so only the direct calls can fire.
    const float now = static_cast<float>(r.now());
    r.setField(*r.g.gun, "MuzzleFire", "nextFire", Value(now));
    r.g.gun->showMuzzleFire();
    EXPECT_EQ(r.g.gun->shotsFired(), 0) << "the test is strictly later than nextFire";
    r.setField(*r.g.gun, "MuzzleFire", "nextFire", Value(now - 0.001f));
    r.g.gun->showMuzzleFire();
    EXPECT_EQ(r.g.gun->shotsFired(), 1);
}

TEST(Gun, AMissIsDrawnToTheFullRange) {
    Range r;
    r.placeHero(Vec3(8.f, 0.f, 3.f));
    r.g.gun->weaponRange = 30.f;
    r.g.gun->shouldShow = true;
    r.runUntil(r.startedAt + 1.0);
    ASSERT_EQ(r.g.gun->shotsFired(), 1);
    // The full range is measured from the aim point, while the drawn line starts at the muzzle.
    const Vec3 origin = r.g.aim->transform().position();
    EXPECT_NEAR(glm::distance(r.g.line->worldEnd(), origin + Vec3(0.f, 0.f, 30.f)), 0.f, 1e-3f);
    EXPECT_EQ(r.heroPlayer->currentHealth, 3);
}

TEST(Gun, ThreeHitsKillAThreeHealthHeroAndTheLevelFailsThreeSecondsLater) {
    Range r;
    // Values other than zero, so that a reset would show as well as an increment.
    GameConstants::hitCount = 2;
    GameConstants::bulletCount = 7;
    r.g.gun->shouldShow = true;
    r.runUntil(r.startedAt + 3.0);
    EXPECT_EQ(r.g.gun->shotsFired(), 3);
    EXPECT_EQ(r.heroPlayer->currentHealth, 0);
    EXPECT_TRUE(r.heroPlayer->isDead);
    EXPECT_FALSE(GameConstants::isLevelFail);
    r.runUntil(r.startedAt + 6.05);
    EXPECT_TRUE(GameConstants::isLevelFail);
    EXPECT_EQ(GameConstants::hitCount, 2) << "gunfire leaves the game's hit counters alone";
    EXPECT_EQ(GameConstants::bulletCount, 7);
}

TEST(Gun, TheFirstSolidThingTakesTheShotAndIsPushedIntoIt) {
    Range r;
    Object& crate = r.scene().createObject("Crate");
    crate.transform().setPosition(Vec3(0.25f, 1.3f, 1.8f));
    crate.addComponent<BoxCollider>().setSize(Vec3(0.4f));
    RigidBody& body = crate.addComponent<RigidBody>();
    body.mass = 2.f;
    body.useGravity = false;
    Object& volume = r.scene().createObject("Volume");  // a trigger in the way stops nothing
    // This box spans z 0.7 to 1.7 and the crate starts at 1.8 - 0.2 = 1.6. A ray stopped by the
    // trigger would end at 0.7 instead.
    volume.transform().setPosition(Vec3(0.25f, 1.3f, 1.2f));
    BoxCollider& v = volume.addComponent<BoxCollider>();
    v.setTrigger(true);
    v.setSize(Vec3(1.f));
    r.g.gun->shouldShow = true;
    r.runUntil(r.startedAt + 1.0);
    ASSERT_EQ(r.g.gun->shotsFired(), 1);
    EXPECT_NEAR(r.g.line->worldEnd().z, 1.6f, 0.02f) << "the crate's near face";
    EXPECT_EQ(r.heroPlayer->currentHealth, 3) << "the hero behind it is not hit";
    // The push shows in the velocity only after a physics step, and a single 60 Hz frame may run
    // none.
    r.frames(3);
    // 100 N for one 0.02 s step on 2 kg: 1 m/s, away from the gun.
    EXPECT_NEAR(body.velocity().z, 1.f, 0.05f);
}

}  // namespace
}  // namespace bp::test
