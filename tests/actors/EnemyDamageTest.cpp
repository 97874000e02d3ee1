/*
 * Deals hits to pursuers and gunmen built in code and checks what each costs, which one kills, how
 * deaths are counted and when the body leaves the scene. Most hits go through hitWith, which hands
 * the contact, trigger or particle event straight to the enemy, so nothing has to overlap in the
 * physics; two tests build the event themselves in order to repeat one source object.
 * GameConstants carries the shared state: isAttacking decides whether a punch counts, and
 * enemyDeadCount collects the deaths of both kinds. Each test lets two frames run after the
 * enemies are made, before the first hit.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"

namespace bp::test {
namespace {

using Hits = EnemyRange;

// One row per pairing of enemy and hit. The expected values differ by kind because a gunman loses
// twice the health a pursuer does to the same shield or punch.
struct DamageCase {
    const char* kind;   // "pursuer" or "gunman"
    const char* hit;    // "shield", "punch" or "fire"
    int killingHit;     // the hit that kills a 100-health enemy
    // Not clamped at zero, so a last hit that overshoots leaves it negative.
    int healthAfter;    // health once that hit has landed
    // A gunman's bar loses half of what its health loses and is not empty at death: three punches
    // take 120 health but only 60 off the bar, leaving 40.
    float barAfter;     // its 0..100 bar then
};

TEST(EnemyDamage, EachKindDiesOnItsOwnHitWithItsBarShowingWhatItShows) {
    const DamageCase cases[] = {
        {"pursuer", "shield", 3, -2, 0.f},    // 100 - 3 x 34; the bar stops at its bottom
        {"pursuer", "punch", 5, 0, 0.f},      // exactly 0 kills
        {"pursuer", "fire", 50, 0, 0.f},
        {"gunman", "shield", 2, -36, 32.f},   // loses 68 a hit, the bar only 34
        {"gunman", "punch", 3, -20, 40.f},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " / " + c.hit);
        Hits r;  // starts from fresh game state
        // Without this the punch rows would do no damage. hitWith drops the flag for a frame and
        // raises it again before each punch, so repeated punches count as separate attacks.
        GameConstants::isAttacking = true;
        const bool pursuer = std::string(c.kind) == "pursuer";
        // Only one of p and g is filled in each round; the lambdas below read whichever is in use,
        // so the checks are written once for both kinds.
        EnemyAI* p = pursuer ? &r.pursuer("Enemy", Vec3(0.f), 0.f, 100, false) : nullptr;
        Gunman g = pursuer ? Gunman{} : r.gunman("Enemy", Vec3(0.f));
        Object& enemy = pursuer ? p->object() : *g.root;
        UiSlider* bar = pursuer ? p->healthBar.get() : g.ai->healthBar.get();
        auto dead = [&] { return pursuer ? p->isDead : g.ai->isDead; };
        auto health = [&] { return pursuer ? p->currentHealth : g.ai->currentHealth; };
        r.frames(2);
        // Starts at 1 to land one hit fewer than kills. For fire that is 49 hits of 2, leaving 2
        // health.
        for (int i = 1; i < c.killingHit; ++i) r.hitWith(enemy, c.hit);
        EXPECT_FALSE(dead()) << "alive after " << c.killingHit - 1 << " hits";
        EXPECT_EQ(GameConstants::enemyDeadCount, 0);
        r.hitWith(enemy, c.hit);
        EXPECT_TRUE(dead());
        EXPECT_EQ(health(), c.healthAfter);
        EXPECT_FLOAT_EQ(bar->value, c.barAfter);
        EXPECT_EQ(GameConstants::enemyDeadCount, 1);
        EXPECT_TRUE(r.flag(enemy, "isDead"));
        // Hits on the body keep lowering it but never count a second death.
        r.hitWith(enemy, c.hit);
        r.hitWith(enemy, c.hit);
        EXPECT_LT(health(), c.healthAfter);
        EXPECT_EQ(GameConstants::enemyDeadCount, 1);
    }
}

// With isAttacking down, hitWith delivers the punch without toggling the flag, so the enemy itself
// has to turn it away. Fire is tried on the gunman alone, since it does hurt a pursuer.
TEST(EnemyDamage, GunmenTakeNoFireAndAPunchWithoutAnAttackDoesNothingAtAll) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f, 0.f, 0.f), 0.f, 100, false);
    Gunman g = r.gunman("Shooter", Vec3(6.f, 0.f, 0.f));
    r.frames(2);
    GameConstants::isAttacking = false;
    r.hitWith(p.object(), "punch");
    r.hitWith(*g.root, "punch");
    r.hitWith(*g.root, "fire");
    EXPECT_EQ(p.currentHealth, 100);
    EXPECT_EQ(g.ai->currentHealth, 100);
    EXPECT_FLOAT_EQ(p.healthBar->value, 100.f);
    EXPECT_FALSE(p.playerDetected) << "a punch that is no attack is not even noticed";
    EXPECT_FALSE(g.ai->playerDetected);
    EXPECT_FALSE(r.flag(p.object(), "playerDetected"));

    GameConstants::isAttacking = true;
    r.hitWith(p.object(), "punch");
    EXPECT_EQ(p.currentHealth, 80);
    EXPECT_TRUE(p.playerDetected);
    EXPECT_TRUE(r.flag(p.object(), "playerDetected"));
}

// The contact is built here because hitWith makes a new shield object for each call, and this test
// needs the same object to touch repeatedly.
TEST(EnemyDamage, AThrownShieldHitsEachEnemyOnceHoweverOftenItTouches) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    Gunman g = r.gunman("Shooter", Vec3(5.f, 0.f, 0.f));
    r.frames(2);
    Object& spent = r.scene().createObject("ShieldThrown(Clone)");
    spent.setTag("shield");
    Contact c;
    c.other = &spent;
    c.otherTag = spent.tag();
    for (int i = 0; i < 3; ++i) {  // it strikes, falls against the body, is walked into
        r.scene().deliverContact(p.object(), ContactPhase::Begin, c);
        r.scene().deliverContact(*g.root, ContactPhase::Begin, c);
    }
    EXPECT_EQ(p.currentHealth, 100 - 34);
    EXPECT_EQ(g.ai->currentHealth, 100 - 68);
    // A new shield object, so it counts again: 34 + 34 = 68 lost in all.
    r.hitWith(p.object(), "shield");  // the next throw
    EXPECT_EQ(p.currentHealth, 100 - 68);
}

// An attack lasts as long as isAttacking stays up, however many trigger entries arrive in that
// time. One punch costs the pursuer 20 and the gunman 40.
TEST(EnemyDamage, OneAttackLandsOnceThoughTheFistEntersTwoVolumes) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    Gunman g = r.gunman("Shooter", Vec3(5.f, 0.f, 0.f));
    r.frames(2);
    GameConstants::isAttacking = true;
    Object& fist = r.scene().createObject("Punch");
    fist.setTag("punch");
    TriggerContact t;
    t.other = &fist;
    t.otherTag = fist.tag();
    for (Object* e : {&p.object(), g.root}) {
        r.scene().deliverTrigger(*e, TriggerPhase::Enter, t);  // the body's ragdoll volume
        r.scene().deliverTrigger(*e, TriggerPhase::Enter, t);  // and then its capsule
    }
    EXPECT_EQ(p.currentHealth, 80);
    EXPECT_EQ(g.ai->currentHealth, 60);
    r.frames(3);
    EXPECT_EQ(p.currentHealth, 80) << "still the same attack";
    GameConstants::isAttacking = false;  // the punch resets
    // A frame has to pass with the flag down; lowering and raising it between two frames would
    // give the enemy no update in which to see the attack end.
    r.frames(1);
    GameConstants::isAttacking = true;   // the next one
    r.scene().deliverTrigger(p.object(), TriggerPhase::Enter, t);
    EXPECT_EQ(p.currentHealth, 60);
}

// Both healths are below one shield hit (30 against 34, 60 against 68), and shield hits run no
// frame of their own, so the two deaths fall between the same two updates.
TEST(EnemyDamage, TwoDeathsInOneFrameCountTwo) {
    Hits r;
    EnemyAI& a = r.pursuer("A", Vec3(-3.f, 0.f, 0.f), 0.f, 30, false);
    Gunman b = r.gunman("B", Vec3(3.f, 0.f, 0.f), 0.f, 60);
    r.frames(2);
    r.hitWith(a.object(), "shield");
    r.hitWith(*b.root, "shield");
    EXPECT_TRUE(a.isDead);
    EXPECT_TRUE(b.ai->isDead);
    EXPECT_EQ(GameConstants::enemyDeadCount, 2);
}

// 34 health is exactly one shield hit. Each moment is checked 0.05 s before and after it is due,
// counted from the hit.
TEST(EnemyDamage, APursuerFallsSinksAfterThreeSecondsAndGoesAfterSix) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 34, false);
    r.bake();
    r.frames(2);
    // Watches the object's life: the Ref turns empty once the object is destroyed, after which p
    // must not be touched.
    Ref<Object> body = &p.object();
    const double t0 = r.now();
    r.hitWith(p.object(), "shield");
    ASSERT_TRUE(p.isDead);
    const float y0 = p.transform().position().y;
    r.runUntil(t0 + 2.95);
    EXPECT_FALSE(p.sinking());
    EXPECT_NEAR(p.transform().position().y, y0, 1e-3f) << "lies where it fell";
    EXPECT_TRUE(p.getComponent<NavAgent>()->isStopped) << "a dead enemy pursues no more";
    r.runUntil(t0 + 3.05);
    EXPECT_TRUE(p.sinking());
    const float y1 = p.transform().position().y;
    // One second after the 3.05 s reading, so the drop in height equals the sinking speed, 2.5
    // m/s.
    r.runUntil(t0 + 4.05);
    ASSERT_TRUE(body);
    EXPECT_NEAR(y1 - p.transform().position().y, 2.5f, 0.05f) << "sinks at sinkSpeed, not held up by the floor";
    r.runUntil(t0 + 5.95);
    EXPECT_TRUE(body);
    r.runUntil(t0 + 6.05);
    EXPECT_FALSE(body) << "removed 6 s after death";
    EXPECT_EQ(GameConstants::enemyDeadCount, 1);
}

// One shield takes 68 from the gunman's 60 health. Its height is compared just before removal,
// when a sinking body would long have dropped.
TEST(EnemyDamage, AGunmanIsRemovedFiveSecondsAfterDeathWithoutSinking) {
    Hits r;
    Gunman g = r.gunman("Shooter", Vec3(0.f), 0.f, 60);
    r.frames(2);
    Ref<Object> body = g.root;
    const float y0 = g.root->transform().position().y;
    const double t0 = r.now();
    r.hitWith(*g.root, "shield");
    ASSERT_TRUE(g.ai->isDead);
    EXPECT_TRUE(g.ai->oneTimeCheck);
    r.runUntil(t0 + 4.95);
    ASSERT_TRUE(body);
    EXPECT_NEAR(g.root->transform().position().y, y0, 1e-3f);
    r.runUntil(t0 + 5.05);
    EXPECT_FALSE(body);
}

TEST(EnemyDamage, TimedStepsWaitWhileTheGameIsPaused) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 34, false);
    r.frames(2);
    Ref<Object> body = &p.object();
    r.hitWith(p.object(), "shield");
    r.engine->setTimeScale(0.f);
    // At 60 frames a second this is ten seconds, past both the sinking and the removal time, yet
    // neither may happen.
    r.frames(600);
    EXPECT_FALSE(p.sinking());
    EXPECT_TRUE(body);
    r.engine->setTimeScale(1.f);
    // Allows the full six seconds once time runs again, with a small margin.
    r.runUntil(r.now() + 6.1);
    EXPECT_FALSE(body);
}

}  // namespace
}  // namespace bp::test
