/*
 * Drives one gunman from two sides: the per-frame update moves, aims and silences him, while
 * physics callbacks turn shield and fist contacts into hits. A contact must first be accepted by
 * its BlowEntries record; it then runs Damage, markDetected and the hit feedback in that order.
 * Damage leads on to die when health runs out, and the update reads the isDead and playerDetected
 * flags these calls leave behind. Missing parts such as a gun, agent, animator or health bar are
 * skipped, so a sparsely wired gunman still works.
 */
#include "actors/EnemyAI2.h"

#include <cstdint>

#include "actors/AnimatorFlags.h"
#include "actors/CharacterMotion.h"
#include "actors/EnemyArrows.h"
#include "actors/HitFeedback.h"
#include "actors/MuzzleFire.h"
#include "mission/GamePlayManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/ui/UiSlider.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
// Resolved once during static initialisation, so the calls below pass an id instead of text.
const int kDetectedFlag = Animator::parameterId("playerDetected");
const int kCloseFlag = Animator::parameterId("isClose");
const int kDeadFlag = Animator::parameterId("isDead");
const int kHitTrigger = Animator::parameterId("hit");
}  // namespace

void EnemyAI2::onStart() {
    agent_ = getComponent<NavAgent>();
    // Gunmen stand in level prefabs, which cannot name the scene's flow object or hero.
    if (!gpm) gpm = scene().findComponent<GamePlayManager>(true);
    // Needs the flow object found just above. With neither a player nor a gpm the update measures
    // no distance and never turns or chases.
    if (!player && gpm) player = gpm->player;
    takeFirstArrow(gpm.get(), object());
}

void EnemyAI2::setGun(bool on) {
    if (MuzzleFire* gun = muzzleFire.get()) gun->shouldShow = on;
}

void EnemyAI2::onUpdate(float dt) {
    // Runs before the dead check and on every frame, so the record follows the start and end of
    // attacks even when no fist is touching.
    punches_.restartWith(GameConstants::isAttacking);
    punches_.settle();
    shields_.settle();
    if (isDead) {
        // Repeated each frame until removal, so a gun switched on after death goes off again at
        // the next update.
        setGun(false);
    } else if (Object* hero = player.get()) {
        const Vec3 target = hero->transform().position();
        // Measured before detection too, so the value is current while he is still unaware.
        distance = glm::distance(transform().position(), target);
        // An undetected gunman writes nothing, so a gun level set-up switched off stays off.
        if (playerDetected) {
            faceOnGround(transform(), target);
            // He faces `player` but runs at gpm's player; the two differ if a scene sets `player`
            // to something else. The destination is renewed every frame because the hero moves.
            if (NavAgent* a = agent_.get())
                if (Object* chased = gpm ? gpm->player.get() : nullptr) a->setDestination(chased->transform().position());
            // The limit is inclusive: at 5.0 m he is close, at 5.1 m he is not. One result drives
            // both pose and gun, so they cannot disagree.
            const bool close = distance <= kCloseRange;
            if (Animator* anim = getComponent<Animator>()) anim->setBool(kCloseFlag, close);
            setGun(close);
        }
    }
    // Stands outside the branches above, so it works alive or dead. leftPhysics_ makes leaving the
    // collision response a single event, ahead of the first downward move.
    if (isSinking) {
        if (!leftPhysics_) {
            leaveCollisionResponse(object());
            leftPhysics_ = true;
        }
        transform().translate(Vec3(0.f, -kSinkSpeed * dt, 0.f), true);
    }
}

void EnemyAI2::markDetected() {
    playerDetected = true;
    if (Animator* anim = getComponent<Animator>()) anim->setBool(kDetectedFlag, true);
}

void EnemyAI2::Damage(int damageAmount) {
    // The doubling is done in 64 bits so a huge damageAmount cannot overflow. From 100, punches of
    // 20 leave 60, 20 and -20: the third kills, with the bar lowered by 60 in all.
    currentHealth = saturatingSub(currentHealth, 2 * std::int64_t{damageAmount});
    if (UiSlider* bar = healthBar.get()) bar->setValue(bar->value - static_cast<float>(damageAmount));
    // Once he is dead and oneTimeCheck is set, neither branch runs: further hits still lower the
    // health and the bar, but trigger no animation and no second death.
    if (currentHealth <= 0 && !oneTimeCheck) {
        setGun(false);
        die();
        oneTimeCheck = true;
    } else if (!isDead) {
        if (Animator* anim = getComponent<Animator>()) anim->setTrigger(kHitTrigger);
    }
}

void EnemyAI2::die() {
    if (Animator* anim = getComponent<Animator>()) anim->setBool(kDeadFlag, true);
    ++GameConstants::enemyDeadCount;
    // Set before the arrows are handed on, because that search passes over dead enemies and must
    // not choose this one.
    isDead = true;
    handArrowsOn(gpm.get(), object());
    if (AudioSource* s = deathSound.get()) s->play();
    // The object keeps updating during the delay, which is what lets a sinking body go down, by up
    // to 2.5 * 5 = 12.5 m.
    scene().destroy(object(), kRemoveAfterDeathSec);
}

void EnemyAI2::changeAnimatorBool(const std::string& boolName, bool state) {
    if (Animator* anim = getComponent<Animator>()) anim->setBool(boolName, state);
}

void EnemyAI2::changeAnimatorBoolNamed(const std::string& assignment) {
    setAnimatorFlagFromText(getComponent<Animator>(), assignment);
}

void EnemyAI2::onDisable() {
    // Switched off, it hears of nothing leaving it.
    punches_.clear();
    shields_.clear();
}

void EnemyAI2::onContactBegin(const Contact& contact) {
    if (contact.otherTag == "shield" &&
        shields_.enter(contact.other, contact.otherCollider, engine().clock().fixedStep)) {
        // Read before Damage, which may set isDead: the killing blow still gets its feedback,
        // while blows to a body already down get none.
        const bool wasUp = !isDead;
        Damage(kShieldDamage);
        markDetected();
        if (HitFeedback* fb = getComponent<HitFeedback>(); fb && wasUp) fb->struck();
    }
}

// The punch test calls punchEnters last, since that call records the fist. A fist coming in while
// the hero is not attacking therefore leaves no entry.
void EnemyAI2::onTriggerEnter(const TriggerContact& contact) {
    if (contact.otherTag == "Player") markDetected();
    // Each entry of the fist while the hero attacks is a punch, though on its way in it
    // may cross more than one of the body's volumes.
    if (contact.otherTag == "punch" && GameConstants::isAttacking && punchEnters(contact)) {
        const bool wasUp = !isDead;
        Damage(kPunchDamage);
        markDetected();
        if (HitFeedback* fb = getComponent<HitFeedback>(); fb && wasUp) fb->punched();
    }
}

// Contacts can arrive between two updates, so the attack state is passed on here as well and not
// left to onUpdate alone.
bool EnemyAI2::punchEnters(const TriggerContact& contact) {
    // A fist that rested in the body's wide box before the hero swung lands all the
    // same when it reaches the capsule: each attack starts with no fist inside.
    punches_.restartWith(GameConstants::isAttacking);
    return punches_.enter(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI2::onContactEnd(const Contact& contact) {
    if (contact.otherTag == "shield") shields_.leave(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI2::onTriggerExit(const TriggerContact& contact) {
    // Not tied to isAttacking: a fist may withdraw after the attack has ended, and its leaving
    // must still be recorded.
    if (contact.otherTag == "punch") punches_.leave(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI2::reflect(Registry& registry) {
    using E = EnemyAI2;
    // The registered "changeAnimatorBool" is the one-string form, not the C++ method of that name.
    registry.add<E>("EnemyAI2")
        .field("gpm", &E::gpm)
        .field("currentHealth", &E::currentHealth)
        .field("player", &E::player)
        .field("muzzleFire", &E::muzzleFire)
        .field("distance", &E::distance)
        .field("playerDetected", &E::playerDetected)
        .field("isDead", &E::isDead)
        .field("deathSound", &E::deathSound)
        .field("oneTimeCheck", &E::oneTimeCheck)
        .field("isSinking", &E::isSinking)
        .field("healthBar", &E::healthBar)
        .op("Damage", &E::Damage)
        .op("die", &E::die)
        .op("changeAnimatorBool", &E::changeAnimatorBoolNamed);
}

}  // namespace bp
