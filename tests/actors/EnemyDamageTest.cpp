#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// What a striker (the hero's fist, a thrown shield) does on its way through a body, one
// step a word: "in" meets one more of the body's volumes, "out" leaves one, "frame"
// runs a frame, "swing"/"rest" start and end the hero's attack, "off"/"on" switch the
// striker's object. The body reports each volume on its own, as the physics does.
struct BlowCase {
    const char* striker;  // "punch" or "shield"
    const char* steps;
    int hits;
};

TEST(EnemyDamage, EachEntryOfAStrikerIsOneHitHoweverManyOfTheBodysVolumesItCrosses) {
    const BlowCase cases[] = {
        // The moments are physics steps (a frame may hold two or none). Two volumes in
        // one step, or the wide box a step before the capsule: one blow.
        {"punch", "swing in in", 1},
        {"punch", "swing in step in step out step out", 1},
        {"shield", "in step in", 1},
        // Out of every volume and in again, within one attack: a second punch.
        {"punch", "swing in step in step out out step in", 2},
        {"punch", "swing in step out step in step out step in", 3},
        // A spent shield lying where it struck, walked into again: a second hit.
        {"shield", "in step out step step in", 2},
        // Leaving one volume and meeting the next in the same step is still the one blow.
        {"punch", "swing in out in", 1},
        {"shield", "in out in", 1},
        // Outside an attack the fist does nothing, and a fist resting in the wide box
        // when the hero swings lands as it reaches the capsule.
        {"punch", "in step out", 0},
        {"punch", "in step swing step in", 1},
        // Each attack starts with no fist inside: one left in the box from the last
        // attack lands again when the next one takes it into the capsule.
        {"punch", "swing in step rest step swing step in", 2},
        // Switched off inside a volume it says nothing of leaving; its next entry counts.
        {"punch", "swing in step off step on step in", 2},
        {"shield", "in step off step on step in", 2},
    };
    for (const BlowCase& c : cases) {
        for (const char* kind : {"pursuer", "gunman"}) {
            SCOPED_TRACE(std::string(kind) + " / " + c.striker + ": " + c.steps);
            Hits r;
            const bool pursuer = std::string(kind) == "pursuer";
            EnemyAI* p = pursuer ? &r.pursuer("Enemy", Vec3(0.f), 0.f, 1000, false) : nullptr;
            Gunman g = pursuer ? Gunman{} : r.gunman("Enemy", Vec3(0.f), 0.f, 1000);
            Object& enemy = pursuer ? p->object() : *g.root;
            r.frames(2);
            GameConstants::isAttacking = false;
            const bool punch = std::string(c.striker) == "punch";
            Object& striker = r.scene().createObject(punch ? "Punch" : "ShieldThrown");
            striker.setTag(c.striker);
            TriggerContact t;
            t.other = &striker;
            t.otherTag = striker.tag();
            Contact k;
            k.other = &striker;
            k.otherTag = striker.tag();
            std::istringstream steps(c.steps);
            for (std::string step; steps >> step;) {
                if (step == "in" && punch) r.scene().deliverTrigger(enemy, TriggerPhase::Enter, t);
                if (step == "in" && !punch) r.scene().deliverContact(enemy, ContactPhase::Begin, k);
                if (step == "out" && punch) r.scene().deliverTrigger(enemy, TriggerPhase::Exit, t);
                if (step == "out" && !punch) r.scene().deliverContact(enemy, ContactPhase::End, k);
                if (step == "step") {
                    const std::uint64_t at = r.engine->clock().fixedStep;
                    while (r.engine->clock().fixedStep == at) r.frames(1);
                }
                if (step == "swing") GameConstants::isAttacking = true;
                if (step == "rest") GameConstants::isAttacking = false;
                if (step == "off") striker.setActive(false);
                if (step == "on") striker.setActive(true);
            }
            const int perHit = punch ? EnemyAI::kPunchDamage : EnemyAI::kShieldDamage;
            const int lost = 1000 - (pursuer ? p->currentHealth : g.ai->currentHealth);
            EXPECT_EQ(lost, c.hits * perHit * (pursuer ? 1 : 2));
        }
    }
}

// The fist and the shield as the physics reports them, by collider: the hero's fist
// swings through both of a pursuer's volumes (its capsule and the wide box of its
// ragdoll trigger) in one punch, and a second swing in the same attack lands again.
TEST(EnemyDamage, APunchThroughTheBodysTwoVolumesLandsOnceAndTheNextSwingAgain) {
    Hits r;
    EnemyAI& p = r.pursuer("Brawler", Vec3(0.f), 0.f, 100, false);
    Object& box = r.scene().createObject("RagdollTrigger");
    box.setParent(&p.object(), false);
    BoxCollider& wide = box.addComponent<BoxCollider>();
    wide.setTrigger(true);
    wide.setSize(Vec3(0.8f, 1.5f, 0.8f));
    wide.setCenter(Vec3(0.f, 0.95f, 0.f));
    Object& fist = r.scene().createObject("Punch");
    fist.setTag("punch");
    RigidBody& fistBody = fist.addComponent<RigidBody>();
    fistBody.isKinematic = true;
    BoxCollider& knuckles = fist.addComponent<BoxCollider>();
    knuckles.setTrigger(true);
    knuckles.setSize(Vec3(0.22f));
    fist.transform().setPosition(Vec3(0.f, 1.2f, -1.5f));
    r.frames(3);
    GameConstants::isAttacking = true;
    // In through the box's face and on into the capsule, a few centimetres a step.
    auto swing = [&] {
        for (float z = -1.f; z <= 0.f; z += 0.05f) {
            fist.transform().setPosition(Vec3(0.f, 1.2f, z));
            r.frames(1);
        }
        for (float z = 0.f; z >= -1.f; z -= 0.05f) {
            fist.transform().setPosition(Vec3(0.f, 1.2f, z));
            r.frames(1);
        }
    };
    swing();
    EXPECT_EQ(p.currentHealth, 80);
    swing();
    EXPECT_EQ(p.currentHealth, 60) << "a second swing in the same attack";
    GameConstants::isAttacking = false;
    swing();
    EXPECT_EQ(p.currentHealth, 60) << "no attack, no hit";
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
