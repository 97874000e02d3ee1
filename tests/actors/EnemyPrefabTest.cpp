/*
 * Loads the enemy, fire and shield prefabs through scene documents and plays them against the
 * hero: wiring first, then chases, shots, punches and flames, and last the fall as a ragdoll.
 * Prefab values such as health 40 or 80 come from the prefabs, not from the builders in
 * EnemyRange. A test places the hero and the prefab, bakes the mesh if the enemy has to walk, and
 * then steps time. GameConstants::isAttacking is static and outlives the range, so a test that
 * sets it also clears it.
 */
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "actors/FacingHealthBar.h"
#include "platform/physics/Joint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace bp::test {
namespace {

// The game's enemy prefabs placed on the test range, facing the hero at +Z.
struct PrefabRange : EnemyRange {
    // Writes a one-object scene document, builds it and looks the root up by the prefab's name, so
    // use a prefab once per range to keep that lookup unambiguous. A failed build is reported with
    // its error but does not stop the test, and the returned pointer may then be null.
    Object* place(const std::string& prefab, Vec3 at, float yawDeg = 0.f) {
        std::string error;
        const std::string doc = R"({"objects": [{"prefab": ")" + prefab + R"(", "position": [)" + std::to_string(at.x) +
                                ", " + std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "rotation": [0, )" +
                                std::to_string(yawDeg) + R"(, 0]}]})";
        EXPECT_TRUE(build(doc, error)) << error;
        return find(prefab);
    }
    // A kinematic "Vehicle" box driven through a point at 8 m/s along +X.
    Object& car(Vec3 from) {
        // Nothing here sets it moving: the test has to call movePosition before each frame, and a
        // step of 8/60 m at 60 frames a second gives the 8 m/s.
        Object& c = scene().createObject("Car");
        c.setTag("Vehicle");
        c.transform().setPosition(from);
        c.addComponent<BoxCollider>().setSize(Vec3(2.f, 1.4f, 4.f));
        RigidBody& b = c.addComponent<RigidBody>();
        b.isKinematic = true;
        return c;
    }
};

TEST(EnemyPrefabs, BothKindsLoadWithTheirPartsWired) {
    PrefabRange r;
    Object* gangster = r.place("Gangster", Vec3(-3.f, 0.f, 0.f));
    Object* gunman = r.place("Gunman", Vec3(3.f, 0.f, 0.f));
    Object* fire = r.place("FireEmitter", Vec3(0.f, 0.f, -6.f));
    ASSERT_TRUE(gangster && gunman && fire);
    // Let the components start before their references are read; the pursuer's gpm is one it has
    // to find in the scene by itself.
    r.frames(2);

    EXPECT_EQ(gangster->tag(), "Enemy");
    EnemyAI* pursuer = gangster->getComponent<EnemyAI>();
    ASSERT_TRUE(pursuer);
    EXPECT_EQ(pursuer->gpm.get(), r.gpm) << "found in the scene when the prefab cannot name it";
    ASSERT_TRUE(pursuer->healthBar);
    EXPECT_FLOAT_EQ(pursuer->healthBar->maxValue, float(pursuer->currentHealth));
    ASSERT_TRUE(pursuer->deathSound);
    EXPECT_EQ(pursuer->deathSound->clip, AudioClipId::Death);
    EXPECT_TRUE(gangster->findPath("Eye")->getComponent<PlayerDetect>());
    // The bat hangs below the hand bone, so it follows the arm through the swing.
    Object* bat = gangster->findPath("Hips/Spine/RightUpperArm/RightLowerArm/RightHand/Bat");
    ASSERT_TRUE(bat);
    EXPECT_EQ(bat->tag(), "Weapon");
    EXPECT_TRUE(gangster->getComponent<Ragdoll>());
    EXPECT_TRUE(gangster->findPath("RagdollTrigger")->getComponent<Enemy>());

    EnemyAI2* shooter = gunman->getComponent<EnemyAI2>();
    ASSERT_TRUE(shooter);
    EXPECT_EQ(shooter->player.get(), r.hero);
    ASSERT_TRUE(shooter->muzzleFire);
    MuzzleFire& gun = *shooter->muzzleFire;
    EXPECT_TRUE(gun.gunEnd && gun.fpsCam && gun.flash);
    EXPECT_TRUE(gun.getComponent<LineRenderer>());
    EXPECT_EQ(gun.getComponent<AudioSource>()->clip, AudioClipId::Gunshot);
    EXPECT_FALSE(gun.getComponent<LineRenderer>()->enabled()) << "no shot line before the first shot";
    EXPECT_FALSE(gun.flash->activeSelf());
    // The bar moves at half the health's rate, so its range is half the health.
    EXPECT_FLOAT_EQ(shooter->healthBar->maxValue * 2.f, float(shooter->currentHealth));
    EXPECT_TRUE(shooter->healthBar->getComponent<FacingHealthBar>());

    EXPECT_EQ(fire->tag(), "Fire");
    // Without particle collisions the flames would pass through an enemy and report no hits.
    EXPECT_TRUE(fire->getComponent<ParticleSystem>()->collides);
}

TEST(EnemyPrefabs, AGangsterSeesTheHeroRunsAtHimAndItsBatHurtsHim) {
    PrefabRange r;
    r.heroBar->maxValue = 100.f;
    r.heroBar->value = 100.f;
    r.heroPlayer->currentHealth = 100;  // enough to count the blows
    r.placeHero(Vec3(0.f, 0.f, 12.f));
    Object* g = r.place("Gangster", Vec3(0.f));
    r.bake();
    r.runUntil(1.0);
    EnemyAI* ai = g->getComponent<EnemyAI>();
    EXPECT_TRUE(ai->playerDetected) << "the sweep finds the hero in front";
    r.runUntil(10.0);
    const Vec3 chased = g->getComponent<NavAgent>()->destination();
    EXPECT_LT(glm::distance(chased, r.hero->transform().position()), 0.5f) << "knocked away, he is chased still";
    // Health lost divided by the damage of one blow gives the number of blows. Ten seconds hold at
    // most six swings of 1.7 s (10 / 1.7 = 5.9), and the 12 m run uses up part of that time.
    const int blows = (100 - r.heroPlayer->currentHealth) / Player::kWeaponDamage;
    // Each swing takes the bat off the hero before the next: one blow a swing (1.7 s)
    // while close, not one for every step the bat rests against him.
    EXPECT_GE(blows, 3);
    EXPECT_LE(blows, 6);
}

TEST(EnemyPrefabs, AGunmanNoticesTheHeroInItsRingClosesInAndShootsHimDown) {
    PrefabRange r;
    // The ring is 7 m round a point 3.5 m ahead of the gunman: it sees farther ahead.
    r.placeHero(Vec3(0.f, 0.f, 11.f));
    Object* g = r.place("Gunman", Vec3(0.f));
    r.bake();
    // The ring ends at 3.5 + 7 = 10.5 m ahead. The hero's capsule, 0.3 m in radius, begins at 10.7
    // m, so he is still unnoticed.
    r.frames(10);
    EnemyAI2* ai = g->getComponent<EnemyAI2>();
    EXPECT_FALSE(ai->playerDetected);
    // A punch thrown at the air inside the ring is no hit.
    GameConstants::isAttacking = true;
    Object& fist = r.scene().createObject("Punch");
    fist.setTag("punch");
    // About 4.6 m from the ring's centre at z = 3.5, so well inside its 7 m, yet 3 m to the side
    // of the gunman's body. The attack flag is on, so that flag cannot be what keeps the punch
    // from counting.
    fist.transform().setPosition(Vec3(3.f, 1.2f, 0.f));
    BoxCollider& box = fist.addComponent<BoxCollider>();
    box.setTrigger(true);
    box.setSize(Vec3(0.2f));
    fist.addComponent<RigidBody>().isKinematic = true;
    r.frames(5);
    EXPECT_EQ(ai->currentHealth, 80);
    GameConstants::isAttacking = false;

    r.placeHero(Vec3(0.f, 0.f, 8.f));  // inside its ring, outside the gun's 5 m
    r.frames(3);
    EXPECT_TRUE(ai->playerDetected);
    EXPECT_FALSE(ai->muzzleFire->shouldShow);
    r.runUntil(r.now() + 5.0);
    EXPECT_LE(ai->distance, 5.f) << "it walked into range";
    EXPECT_TRUE(r.heroPlayer->isDead) << "three shots of 1 kill the hero's 3";
    // Each shot takes 1, so health equals 3 minus the shots fired just when none of them missed.
    EXPECT_EQ(r.heroPlayer->currentHealth, 3 - ai->muzzleFire->shotsFired()) << "every shot hit";
}

TEST(EnemyPrefabs, APunchLandsOnceAndTheShieldOnceOnAGangstersBody) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, -20.f));
    Object* g = r.place("Gangster", Vec3(0.f));
    EnemyAI* ai = g->getComponent<EnemyAI>();
    // No mesh is baked in this test, so the gangster notices the punch but cannot walk off, and it
    // is still at the origin when the shield comes.
    r.frames(2);
    GameConstants::isAttacking = true;
    Object& fist = r.scene().createObject("Punch");
    fist.setTag("punch");
    fist.transform().setPosition(Vec3(2.f, 1.2f, 0.f));
    BoxCollider& box = fist.addComponent<BoxCollider>();
    box.setTrigger(true);
    box.setSize(Vec3(0.2f));
    RigidBody& fistBody = fist.addComponent<RigidBody>();
    fistBody.isKinematic = true;
    // Through the ragdoll volume and into the body, as a fist does.
    for (int i = 0; i < 30; ++i) {
        // The step starts from the current position, so a frame has to run before the next one
        // adds to it. Thirty steps of 0.06 m take the fist from x = 2 to x = 0.2, deep into the
        // body, and the whole way in must cost one punch.
        fistBody.movePosition(fist.transform().position() - Vec3(0.06f, 0.f, 0.f));
        r.frames(1);
    }
    EXPECT_EQ(ai->currentHealth, 40 - EnemyAI::kPunchDamage);
    GameConstants::isAttacking = false;
    // Moves the fist well clear, so that the health lost from here on comes from the shield.
    fistBody.movePosition(Vec3(20.f, 1.f, 0.f));
    r.frames(2);

    std::string error;
    ASSERT_TRUE(r.build(R"({"objects": [{"prefab": "ShieldThrown", "position": [0, 1.2, -6]}]})", error)) << error;
    // The shield starts 6 m behind the gangster and flies by itself. The time allowed runs on past
    // the first contact, so a second hit by the same shield would show in the health.
    r.runUntil(r.now() + 1.5);
    EXPECT_EQ(ai->currentHealth, 40 - EnemyAI::kPunchDamage - EnemyAI::kShieldDamage) << "the shield lands on it once";
}

TEST(EnemyPrefabs, FireHurtsAPursuerStandingInIt) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, -20.f));  // behind, unseen
    Object* g = r.place("Gangster", Vec3(0.f));
    r.place("FireEmitter", Vec3(0.f));
    EnemyAI* ai = g->getComponent<EnemyAI>();
    r.runUntil(0.3);
    EXPECT_LT(ai->currentHealth, 40);
    // Health may fall by several particle hits in 0.3 s, so the test asks for a whole number of
    // fire hits and not for an exact count.
    EXPECT_EQ((40 - ai->currentHealth) % EnemyAI::kFireDamage, 0);
    EXPECT_TRUE(ai->playerDetected) << "a hit is noticed, fire too";
    r.runUntil(2.0);
    EXPECT_TRUE(ai->isDead) << "a pursuer does not last long in the flames";
}

TEST(EnemyPrefabs, AVehicleKnocksAGangsterDownAsARagdoll) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, -20.f));
    Object* g = r.place("Gangster", Vec3(0.f));
    Ragdoll* ragdoll = g->getComponent<Ragdoll>();
    Object& car = r.car(Vec3(-5.f, 0.9f, 0.f));
    RigidBody* carBody = car.getComponent<RigidBody>();
    r.frames(2);
    // Stops as soon as the parts are loose. The limit of 90 steps is 12 m of travel, from x = -5
    // to x = 7, so a car that fails to trigger the fall ends the loop and the assertion below
    // reports it.
    for (int i = 0; i < 90 && !ragdoll->isLoose(); ++i) {
        carBody->movePosition(car.transform().position() + Vec3(8.f / 60.f, 0.f, 0.f));
        r.frames(1);
    }
    ASSERT_TRUE(ragdoll->isLoose());
    EXPECT_TRUE(r.engine->log().contains("Enemy:OnTriggerEnter: other is: Car"));
    EXPECT_EQ(ragdoll->partCount(), 11);
    EXPECT_FALSE(r.anim(*g)->enabled()) << "the animation lets go";
    Object* hips = ragdoll->holder()->child("Hips");
    ASSERT_TRUE(hips);
    ASSERT_TRUE(hips->getComponent<RigidBody>());
    Object* spine = ragdoll->holder()->child("Spine");
    // Taken right after the release, as the measure for the joint: three seconds later the two
    // parts must be this far apart again, within 5 cm.
    const float joined = glm::distance(spine->transform().position(), hips->transform().position());
    const float hipsX = hips->transform().position().x;
    for (int i = 0; i < 20; ++i) {
        carBody->movePosition(car.transform().position() + Vec3(8.f / 60.f, 0.f, 0.f));
        r.frames(1);
    }
    EXPECT_GT(hips->transform().position().x, hipsX + 0.5f) << "thrown the way the car went";

    car.transform().setPosition(Vec3(40.f, 0.9f, 0.f));  // out of the way
    r.runUntil(r.now() + 3.0);
    EXPECT_LT(hips->transform().position().y, 0.45f) << "the body lies on the ground";
    EXPECT_GT(hips->transform().position().y, -0.1f) << "and not under it";
    EXPECT_NEAR(glm::distance(spine->transform().position(), hips->transform().position()), joined, 0.05f)
        << "the parts stay joined";

    // A second car changes nothing; the body goes with the character.
    ragdoll->ActivateRagdoll();
    // The same pointer shows that a repeated activation keeps the existing parts and does not
    // build a second set.
    EXPECT_EQ(ragdoll->holder()->child("Hips"), hips);
    // A Ref tests false once its object is destroyed, where a raw pointer would be left dangling.
    Ref<Object> holder = ragdoll->holder();
    r.scene().destroy(*g);
    r.frames(1);
    EXPECT_FALSE(holder);
}

TEST(EnemyPrefabs, ARunningGangsterFallsOnWithTheSpeedItRanAt) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, 30.f));
    Object* g = r.place("Gangster", Vec3(0.f));
    r.bake();
    r.frames(2);
    // Marked by hand, so the run starts at a known time and does not depend on when the eye finds
    // the hero.
    g->getComponent<EnemyAI>()->markDetected();
    r.runUntil(2.0);
    // Read before the ragdoll takes over, because the agent is switched off by then and this is
    // the speed the parts are compared with.
    const Vec3 running = g->getComponent<NavAgent>()->velocity();
    ASSERT_GT(running.z, 2.5f) << "running at the hero";
    Ragdoll* ragdoll = g->getComponent<Ragdoll>();
    ASSERT_TRUE(r.scene().sendMessage(*g, "ActivateRagdoll"));
    EXPECT_TRUE(ragdoll->isActivated());
    EXPECT_FALSE(ragdoll->isLoose()) << "the hand-over waits a frame to measure the motion";
    r.frames(1);
    ASSERT_TRUE(ragdoll->isLoose());
    for (const char* part : {"Hips", "Spine", "Head"}) {
        SCOPED_TRACE(part);
        RigidBody* b = ragdoll->holder()->child(part)->getComponent<RigidBody>();
        ASSERT_TRUE(b);
        // The run is faster than 2.5 m/s, so even at the edge of the 1.2 tolerance a part moves on
        // at more than 1.3 m/s and cannot have started from rest.
        EXPECT_NEAR(b->velocity().z, running.z, 1.2f) << "the run carries on into the fall";
    }
    const float before = ragdoll->holder()->child("Hips")->transform().position().z;
    r.runUntil(r.now() + 0.3);
    EXPECT_GT(ragdoll->holder()->child("Hips")->transform().position().z, before + 0.3f);
    EXPECT_FALSE(g->getComponent<NavAgent>()->enabled()) << "the legs no longer walk it";
}

TEST(EnemyPrefabs, AKnockedDownGunmanShootsNoMore) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, 3.f));
    Object* g = r.place("Gunman", Vec3(0.f));
    r.bake();
    r.runUntil(2.5);
    MuzzleFire* gun = g->getComponent<EnemyAI2>()->muzzleFire.get();
    ASSERT_GT(gun->shotsFired(), 0) << "it noticed the hero and fired";
    r.scene().sendMessage(*g, "ActivateRagdoll");
    r.frames(2);
    ASSERT_TRUE(g->getComponent<Ragdoll>()->isLoose());
    // Counted after the parts are loose, so a shot fired during the hand-over is not held against
    // the gunman.
    const int shots = gun->shotsFired();
    const int health = r.heroPlayer->currentHealth;
    r.runUntil(r.now() + 3.0);
    EXPECT_EQ(gun->shotsFired(), shots);
    EXPECT_EQ(r.heroPlayer->currentHealth, health);
}

TEST(EnemyPrefabs, OnlyAVehicleTriggersTheRagdollAndACharacterWithoutOneIgnoresIt) {
    PrefabRange r;
    r.placeHero(Vec3(0.f, 0.f, -20.f));
    Object* g = r.place("Gangster", Vec3(0.f));
    r.frames(2);
    Object* trigger = g->findPath("RagdollTrigger");
    Object& crate = r.scene().createObject("Crate");
    // The contact is filled in by hand and delivered straight to the trigger object, so neither
    // the crate nor the later car needs a collider or a position.
    TriggerContact t;
    t.other = &crate;
    t.otherTag = crate.tag();
    r.scene().deliverTrigger(*trigger, TriggerPhase::Enter, t);
    r.frames(2);
    EXPECT_TRUE(r.engine->log().contains("Enemy:OnTriggerEnter: other is: Crate"));
    EXPECT_FALSE(g->getComponent<Ragdoll>()->isActivated());

    // A plain character with an Enemy trigger and no Ragdoll: the line, nothing else.
    Object& walker = r.scene().createObject("Walker");
    Object& volume = r.scene().createObject("Volume", &walker);
    volume.addComponent<Enemy>();
    Object& car = r.scene().createObject("Car");
    car.setTag("Vehicle");
    t.other = &car;
    t.otherTag = car.tag();
    // Emptied so that the count below covers this one delivery: a single line for the entry and no
    // second one about the absent Ragdoll.
    r.engine->log().clear();
    r.scene().deliverTrigger(volume, TriggerPhase::Enter, t);
    EXPECT_TRUE(r.engine->log().contains("Enemy:OnTriggerEnter: other is: Car"));
    EXPECT_EQ(r.engine->log().lines().size(), 1u) << "no complaint about a missing receiver";
}

}  // namespace
}  // namespace bp::test
