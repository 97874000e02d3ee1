/*
 * Checks how an enemy comes to notice the hero, by its trigger volume, by a hit or by the sight
 * ray of its sweeping eye, and how it then turns, chases and reports isClose. A test builds a
 * fresh EnemyRange, adds enemies, places the hero and steps frames before it reads flags, yaw and
 * distances. Walking needs r.bake(); tests that skip it keep the enemy on its spot, so distances
 * stay as placed.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"

namespace bp::test {
namespace {

// Degrees, read back in the range 0 to 360, so a yaw of -60 shows up as 300.
float yawOf(const Object& o) { return o.transform().eulerAngles().y; }

TEST(EnemyDetection, TheHeroWalkingIntoTheVolumeIsNoticedAndChased) {
    EnemyRange r;
    // Without an eye, what can notice the hero here is the trigger volume, which reaches 1.5 m
    // from the enemy's centre: x = 6 is outside it, x = 1 inside.
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    r.placeHero(Vec3(6.f, 0.f, 0.f));
    r.bake();
    r.frames(30);
    EXPECT_FALSE(p.playerDetected);
    EXPECT_NEAR(glm::length(p.transform().position()), 0.f, 1e-3f) << "an unaware enemy stays put";
    EXPECT_NEAR(yawOf(p.object()), 0.f, 1e-3f) << "and does not turn";

    r.placeHero(Vec3(1.f, 0.f, 0.f));
    r.frames(3);
    EXPECT_TRUE(p.playerDetected);
    EXPECT_TRUE(r.flag(p.object(), "playerDetected"));
    EXPECT_NEAR(yawOf(p.object()), 90.f, 1.f) << "turns to the hero";

    // The hero backs off; the enemy follows over the mesh.
    r.placeHero(Vec3(12.f, 0.f, 0.f));
    r.runUntil(r.now() + 3.0);
    EXPECT_GT(p.transform().position().x, 6.f);
    EXPECT_FALSE(r.flag(p.object(), "isClose"));
}

TEST(EnemyDetection, AHitOnAnUnawareEnemyStartsThePursuitAtOnce) {
    EnemyRange r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    Gunman g = r.gunman("Shooter", Vec3(-10.f, 0.f, 0.f));
    r.placeHero(Vec3(0.f, 0.f, -15.f));
    r.bake();
    r.frames(10);
    // hitWith delivers the contact at once, so detection is checked before any frame runs; the
    // turn and the agent's destination are read one frame later.
    r.hitWith(p.object(), "shield");
    r.hitWith(*g.root, "shield");
    EXPECT_TRUE(p.playerDetected) << "any hit is noticed";
    EXPECT_TRUE(g.ai->playerDetected) << "the gunman's shield rule marks it after the damage";
    r.frames(1);
    EXPECT_NEAR(yawOf(p.object()), 180.f, 1.f);
    NavAgent* agent = p.getComponent<NavAgent>();
    EXPECT_NEAR(glm::distance(agent->destination(), Vec3(0.f, 0.f, -15.f)), 0.f, 0.3f);
    r.runUntil(r.now() + 2.0);
    EXPECT_LT(p.transform().position().z, -3.f);
    // It starts about 18 m from the hero (10 m across, 15 m along), so less than 16 m means it has
    // walked at least 2 m closer.
    EXPECT_LT(glm::distance(g.root->transform().position(), Vec3(0.f, 0.f, -15.f)), 16.f);

    // A hit on the gunman by itself (a script's Damage) does not make it notice.
    Gunman other = r.gunman("Other", Vec3(10.f, 0.f, 0.f));
    r.frames(2);
    other.ai->Damage(1);
    EXPECT_FALSE(other.ai->playerDetected);
}

TEST(EnemyDetection, TheEyeSweepsEightyToMinusSixtyFromATenDegreeStart) {
    EnemyRange r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 10.f, 100);
    r.placeHero(Vec3(0.f, 0.f, -30.f));  // behind it, out of the sweep
    Object* eye = p.object().child("Eye");
    PlayerDetect* d = eye->getComponent<PlayerDetect>();
    r.frames(1);
    // The sweep spans 70 degrees to either side of the starting yaw: 10 + 70 = 80 and 10 - 70 =
    // -60.
    EXPECT_NEAR(d->sweepStart().y, 80.f, 1e-3f);
    EXPECT_NEAR(d->sweepEnd().y, -60.f, 1e-3f);
    for (double t : {1.0, 1.5, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(t);
        r.runUntil(t);
        // A swing there and back takes one second, so whole seconds find the eye at 80 and half
        // seconds at -60. These times are exact in binary, so fmod can be compared with zero.
        const bool whole = std::fmod(t, 1.0) == 0.0;
        EXPECT_NEAR(yawOf(*eye), whole ? 80.f : 300.f, 0.05f);
    }
    r.runUntil(3.25);
    EXPECT_NEAR(yawOf(*eye), 10.f, 0.05f) << "halfway it looks where it started";
    EXPECT_FALSE(p.playerDetected);
}

TEST(EnemyDetection, OnlyTheFirstSolidThingOnTheSightRayCounts) {
    for (const char* between : {"wall", "trigger volume", "nothing"}) {
        SCOPED_TRACE(between);
        EnemyRange r;
        EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100);
        r.placeHero(Vec3(0.f, 0.f, 10.f));
        if (std::string(between) != "nothing") {
            Object& w = r.scene().createObject("Between");
            // The box stands from 0 to 3 m high, halfway to the hero, so the ray from the eye at
            // 1.6 m has to cross it.
            w.transform().setPosition(Vec3(0.f, 1.5f, 5.f));
            BoxCollider& box = w.addComponent<BoxCollider>();
            box.setSize(Vec3(6.f, 3.f, 0.3f));
            box.setTrigger(std::string(between) == "trigger volume");
        }
        r.runUntil(2.0);  // two full swings across the hero
        EXPECT_EQ(p.playerDetected, std::string(between) != "wall");
    }
}

TEST(EnemyDetection, CloseIsAtOrWithinTheStopDistanceAndFreezesAtDeath) {
    EnemyRange r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    r.heroBody->setKinematic(true);  // hold the hero exactly where he is put
    r.placeHero(Vec3(0.f, 0.f, 2.f));
    r.frames(2);
    p.markDetected();  // no mesh baked: the enemy notices but cannot walk
    r.frames(1);
    EXPECT_FLOAT_EQ(p.lastDistance(), 2.f);
    EXPECT_TRUE(r.flag(p.object(), "isClose")) << "exactly at stopDistance is close";
    r.placeHero(Vec3(0.f, 0.f, 2.01f));
    r.frames(1);
    EXPECT_FALSE(r.flag(p.object(), "isClose"));
    r.placeHero(Vec3(0.f, 0.f, 1.5f));
    r.frames(1);
    EXPECT_TRUE(r.flag(p.object(), "isClose"));

    p.Damage(100);
    r.frames(1);
    const float last = p.lastDistance();
    r.placeHero(Vec3(0.f, 0.f, 9.f));
    r.frames(5);
    EXPECT_FLOAT_EQ(p.lastDistance(), last) << "a dead enemy measures no more";
    EXPECT_TRUE(r.flag(p.object(), "isClose")) << "and keeps the last isClose";
}

TEST(EnemyDetection, AGunmanIsCloseAndArmedAtFiveMetresExactly) {
    EnemyRange r;
    Gunman g = r.gunman("Shooter", Vec3(0.f));
    r.heroBody->setKinematic(true);
    r.placeHero(Vec3(0.f, 0.f, 2.f));
    r.frames(3);
    EXPECT_FALSE(g.gun->shouldShow) << "an unaware gunman with the hero at 2 m keeps its gun off";
    g.ai->markDetected();
    // The hero steps over the 5 m limit and back, so the gun must switch off again as well as on.
    // Detection stays set throughout.
    for (const auto& [z, close] : {std::pair{5.f, true}, {5.01f, false}, {4.f, true}}) {
        SCOPED_TRACE(z);
        r.placeHero(Vec3(0.f, 0.f, z));
        r.frames(1);
        EXPECT_EQ(g.gun->shouldShow, close);
        EXPECT_EQ(r.flag(*g.root, "isClose"), close);
    }
    r.hitWith(*g.root, "shield");
    r.hitWith(*g.root, "shield");
    ASSERT_TRUE(g.ai->isDead);
    r.placeHero(Vec3(0.f, 0.f, 1.f));
    r.frames(3);
    EXPECT_FALSE(g.gun->shouldShow) << "after death the gun stays off, the hero next to the body";
}

}  // namespace
}  // namespace bp::test
