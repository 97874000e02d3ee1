/*
 * Hurts a hero through thrown weapons and direct Damage calls, and follows the result from health
 * and bar to death, the delayed sinking and the failed level. PlayerScene builds a fresh engine
 * and hero for each test and for each row of the damage table, so no health, flag or pending call
 * carries over. Death happens at the hit itself, with the animator flag and the sound; the sinking
 * and the level failure wait in one delayed call that runs on game time, so tests must run frames
 * to reach them.
 */
#include <gtest/gtest.h>

#include <climits>

#include "HeroFixture.h"
#include "actors/Player.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/UiSlider.h"

namespace bp::test {
namespace {

// A hero standing still (kinematic, so only what hits it moves), with a death sound
// and a health bar of 0..3, and weapons that can be thrown at it.
struct PlayerScene : HeroEngine {
    // Plain pointers into objects the scene owns, valid as long as this fixture lives.
    Object* hero = nullptr;
    Player* player = nullptr;
    Animator* anim = nullptr;
    AudioSource* deathSound = nullptr;
    UiSlider* bar = nullptr;

    PlayerScene() {
        Object& root = scene().createObject("Root");
        // Everything is put together under an inactive root and switched on only once the sound
        // and the bar are assigned, so the player never becomes active half wired.
        root.setActive(false);
        hero = &scene().createObject("Hero", &root);
        hero->setTag("Player");
        anim = &hero->addComponent<Animator>();
        anim->controller = "hero";
        RigidBody& body = hero->addComponent<RigidBody>();
        body.isKinematic = true;
        CapsuleCollider& cap = hero->addComponent<CapsuleCollider>();
        cap.setRadius(0.3f);
        cap.setHeight(1.8f);
        cap.setCenter(Vec3(0.f, 0.9f, 0.f));
        player = &hero->addComponent<Player>();
        deathSound = &scene().createObject("DeathSound", hero).addComponent<AudioSource>();
        deathSound->clip = AudioClipId::Death;
        bar = &scene().createObject("HealthBar", &root).addComponent<UiSlider>();
        bar->minValue = 0.f;
        bar->maxValue = 3.f;
        bar->value = 3.f;
        player->deathSound = deathSound;
        player->healthBar = bar;
        root.setActive(true);
        frames(1);
    }

    // A ball tagged "Weapon" that flies at the hero's chest from 2 m away.
    RigidBody& throwWeapon(const std::string& name, Vec3 from) {
        Object& w = scene().createObject(name);
        w.setTag("Weapon");
        w.transform().setPosition(from);
        w.addComponent<SphereCollider>().setRadius(0.15f);
        RigidBody& b = w.addComponent<RigidBody>();
        b.useGravity = false;
        b.setVelocity(glm::normalize(Vec3(0.f, 1.f, 0.f) - Vec3(from.x, 0.f, from.z)) * 6.f);
        return b;
    }
};

TEST(HeroPlayer, SecondWeaponContactKillsAndTheLevelFailsThreeSecondsAfterIt) {
    PlayerScene s;
    s.throwWeapon("Bat", Vec3(0.f, 1.f, 2.f));
    // At 6 m/s the ball needs about a third of a second for the 2 m. The rest of the wait would
    // expose a contact counted twice, which would leave -1 instead of 1.
    s.runUntil(s.now() + 0.6);
    EXPECT_EQ(s.player->currentHealth, 1) << "a weapon contact is a hit of 2";
    EXPECT_FLOAT_EQ(s.bar->value, 1.f);
    EXPECT_FALSE(s.player->isDead);
    EXPECT_FALSE(s.anim->getBool("isDead"));

    s.throwWeapon("Pipe", Vec3(2.f, 1.f, 0.f));
    double killedAt = -1.0;
    // Steps one frame at a time so that killedAt is the very frame of the death; the delay below
    // is measured from it. Gives up after 60 frames, one second.
    for (int i = 0; i < 60 && killedAt < 0.0; ++i) {
        s.frames(1);
        if (s.player->isDead) killedAt = s.now();
    }
    ASSERT_GT(killedAt, 0.0) << "the second weapon never reached the hero";
    EXPECT_EQ(s.player->currentHealth, -1);
    EXPECT_FLOAT_EQ(s.bar->value, 0.f) << "the slider keeps its own range";
    EXPECT_TRUE(s.anim->getBool("isDead"));
    EXPECT_TRUE(s.deathSound->playing());
    EXPECT_FALSE(GameConstants::isLevelFail) << "death fails the level later, not at the hit";
    EXPECT_FALSE(s.player->sinking());

    s.runUntil(killedAt + Player::kSinkDelaySec - 0.05);
    EXPECT_FALSE(GameConstants::isLevelFail);
    s.runUntil(killedAt + Player::kSinkDelaySec + 0.02);
    EXPECT_TRUE(GameConstants::isLevelFail);
    EXPECT_TRUE(s.player->sinking());
}

TEST(HeroPlayer, HitsLowerHealthAndBarAndOnlyTheFirstFatalOneStartsTheDeath) {
    struct Case {
        const char* what;
        int health;
        std::vector<int> hits;
        int deadAfterHit;  // 1-based; 0 = survives
        int finalHealth;
        // The bar loses the hits from its own starting 3 and is not set from the health. With
        // health 5 and hits of 2 and 2 the bar goes 3, 1, 0 while the health ends at 1.
        float finalBar;
    };
    // In the last row 3 - INT_MAX is -2147483644, which already kills; the second hit would pass
    // the lowest int and stops at INT_MIN, and the third leaves it there. In the row before, 3 -
    // INT_MIN would overflow and stops at INT_MAX.
    const Case cases[] = {
        {"two weapon hits on 3", 3, {2, 2}, 2, -1, 0.f},
        {"a hit to exactly 0 kills", 3, {3}, 1, 0, 0.f},
        {"small hits survive above 0", 3, {1, 1}, 0, 1, 1.f},
        {"hits after death still count", 3, {2, 2, 1, 1}, 2, -3, 0.f},
        {"the scene's own health", 5, {2, 2}, 0, 1, 0.f},
        // A script or scene may send any int: the count stops at the ends of int.
        {"the lowest int heals up to the highest, not around", 3, {INT_MIN}, 0, INT_MAX, 3.f},
        {"the highest int kills and later hits stop at the lowest", 3, {INT_MAX, INT_MAX, 1}, 1, INT_MIN, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerScene s;
        s.player->currentHealth = c.health;
        for (std::size_t i = 0; i < c.hits.size(); ++i) {
            s.player->Damage(c.hits[i]);
            const bool shouldBeDead = c.deadAfterHit != 0 && static_cast<int>(i) + 1 >= c.deadAfterHit;
            EXPECT_EQ(s.player->isDead, shouldBeDead) << "after hit " << i + 1;
            if (static_cast<int>(i) + 1 == c.deadAfterHit) {
                EXPECT_TRUE(s.deathSound->playing());
                // Silence it, so a second death sequence would show as a new sound.
                s.deathSound->stop();
            }
        }
        EXPECT_EQ(s.player->currentHealth, c.finalHealth);
        EXPECT_FLOAT_EQ(s.bar->value, c.finalBar);
        EXPECT_FALSE(s.deathSound->playing()) << "no second death sound";
        // No frame has run since the hits, so a scheduled sinking is still queued and can be
        // counted. A second one would make this 2.
        EXPECT_EQ(s.scene().pendingDelayedCalls(), c.deadAfterHit ? 1u : 0u) << "one delayed sinking at most";
    }
}

TEST(HeroPlayer, SinkingRunsOnScaledTimeAlongTheHerosOwnDownAxis) {
    PlayerScene s;
    // Lying on its side, the hero's own down is the world's +X.
    s.hero->transform().setEulerAngles(Vec3(0.f, 0.f, 90.f));
    s.hero->getComponent<RigidBody>()->setKinematic(true);
    s.player->Damage(3);
    s.runUntil(s.now() + 1.0);
    EXPECT_FALSE(s.player->sinking());

    // The pause holds the pending sinking too.
    s.engine->setTimeScale(0.f);
    // These 300 frames last 5 s in real time, more than the 2 s still to wait, so a delay that
    // ignored the time scale would fail the level here. Game time stands still meanwhile, which is
    // why exactly 2 s remain afterwards.
    s.frames(300);
    EXPECT_FALSE(GameConstants::isLevelFail);
    s.engine->setTimeScale(1.f);
    s.runUntil(s.now() + 2.0 + 0.01);
    ASSERT_TRUE(s.player->sinking());
    ASSERT_TRUE(GameConstants::isLevelFail);

    // Read only now, since the frame that started the sinking may already have moved the hero.
    const Vec3 start = s.hero->transform().position();
    s.frames(30);
    const Vec3 moved = s.hero->transform().position() - start;
    // 30 frames are half a second, at 2.5 m/s a way of 1.25 m.
    EXPECT_NEAR(moved.x, 2.5f * 0.5f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.f, 1e-4f);

    s.engine->setTimeScale(0.f);
    const Vec3 held = s.hero->transform().position();
    s.frames(60);
    EXPECT_EQ(s.hero->transform().position(), held) << "time scale 0 stops the sinking";

    s.engine->setTimeScale(1.f);
    s.frames(6);
    EXPECT_NEAR(s.hero->transform().position().x - held.x, 2.5f * 0.1f, 1e-3f) << "and it goes on with time";
}

TEST(HeroPlayer, ChangeAnimatorBoolSetsTheFlagOnTheHerosOwnAnimator) {
    std::string err;
    PlayerScene s;
    s.player->changeAnimatorBool("isPatient", true);
    EXPECT_TRUE(s.anim->getBool("isPatient"));
    const OperationInfo* op = s.registry.find("Player")->operation("changeAnimatorBool");
    ASSERT_TRUE(op);
    // The operation takes its flag and value as one text: "name=false" clears the flag, and a bare
    // name, as in the next call, sets it. The flag was set just before, so clearing it is a
    // visible change.
    EXPECT_TRUE(Registry::callOperation(*s.player, *op, Value(std::string("isPatient=false")), nullptr, err)) << err;
    EXPECT_FALSE(s.anim->getBool("isPatient"));
    EXPECT_TRUE(Registry::callOperation(*s.player, *op, Value(std::string("Fly")), nullptr, err)) << err;
    EXPECT_TRUE(s.anim->getBool("Fly"));
}

}  // namespace
}  // namespace bp::test
