#include "actors/EnemyAI.h"

#include "actors/AnimatorFlags.h"
#include "actors/CharacterMotion.h"
#include "actors/EnemyArrows.h"
#include "actors/HitFeedback.h"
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
const int kDetectedFlag = Animator::parameterId("playerDetected");
const int kCloseFlag = Animator::parameterId("isClose");
const int kDeadFlag = Animator::parameterId("isDead");
const int kHitTrigger = Animator::parameterId("hit");
}  // namespace

void EnemyAI::onStart() {
    agent_ = getComponent<NavAgent>();
    // Enemies stand in level prefabs, which cannot name the scene's flow object.
    if (!gpm) gpm = scene().findComponent<GamePlayManager>(true);
    takeFirstArrow(gpm.get(), object());
}

void EnemyAI::onUpdate(float dt) {
    punches_.restartWith(GameConstants::isAttacking);
    punches_.settle();
    shields_.settle();
    if (isDead) {
        if (NavAgent* a = agent_.get()) a->stop();
    } else if (Object* hero = gpm ? gpm->player.get() : nullptr) {
        const Vec3 target = hero->transform().position();
        distance = glm::distance(transform().position(), target);
        if (playerDetected) {
            faceOnGround(transform(), target);
            if (NavAgent* a = agent_.get()) a->setDestination(target);
            if (Animator* anim = getComponent<Animator>()) anim->setBool(kCloseFlag, distance <= stopDistance);
        }
    }
    // dt is the scaled frame time, so a paused game stops the sinking too.
    if (isSinking) transform().translate(Vec3(0.f, -sinkSpeed * dt, 0.f), true);
}

void EnemyAI::markDetected() {
    playerDetected = true;
    if (Animator* anim = getComponent<Animator>()) anim->setBool(kDetectedFlag, true);
}

void EnemyAI::Damage(int damageAmount) {
    markDetected();
    currentHealth = saturatingSub(currentHealth, damageAmount);
    if (UiSlider* bar = healthBar.get()) bar->setValue(bar->value - static_cast<float>(damageAmount));
    // Hits on a body that is already falling lower the numbers again but never count twice.
    if (currentHealth <= 0 && !isDead) {
        die();
        isDead = true;
    } else if (!isDead) {
        if (Animator* anim = getComponent<Animator>()) anim->setTrigger(kHitTrigger);
    }
}

void EnemyAI::die() {
    if (AudioSource* s = deathSound.get()) s->play();
    if (Animator* anim = getComponent<Animator>()) anim->setBool(kDeadFlag, true);
    ++GameConstants::enemyDeadCount;
    handArrowsOn(gpm.get(), object());
    invoke("destroyEnemy", kSinkDelaySec);
}

void EnemyAI::destroyEnemy() {
    isSinking = true;
    // Moving a body down while physics still holds it up only shakes it: the ground
    // pushes back. Out of the collision response it goes down at sinkSpeed.
    leaveCollisionResponse(object());
    scene().destroy(object(), kRemoveAfterSinkSec);
}

void EnemyAI::changeAnimatorBool(const std::string& boolName, bool state) {
    if (Animator* anim = getComponent<Animator>()) anim->setBool(boolName, state);
}

void EnemyAI::changeAnimatorBoolNamed(const std::string& assignment) {
    setAnimatorFlagFromText(getComponent<Animator>(), assignment);
}

void EnemyAI::logTouch(std::string_view tag, const Object* other) {
    std::string line = "EnemyAI, other is: ";
    line += tag;
    line += " other name is: ";
    if (other) line += other->name();
    engine().log().write(line);
}

void EnemyAI::onDisable() {
    // Switched off, it hears of nothing leaving it.
    punches_.clear();
    shields_.clear();
}

void EnemyAI::onContactBegin(const Contact& contact) {
    logTouch(contact.otherTag, contact.other);
    if (contact.otherTag == "shield" &&
        shields_.enter(contact.other, contact.otherCollider, engine().clock().fixedStep)) {
        const bool wasUp = !isDead;
        Damage(kShieldDamage);
        markDetected();
        if (HitFeedback* fb = getComponent<HitFeedback>(); fb && wasUp) fb->struck();
    }
}

void EnemyAI::onTriggerEnter(const TriggerContact& contact) {
    logTouch(contact.otherTag, contact.other);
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

bool EnemyAI::punchEnters(const TriggerContact& contact) {
    // A fist that rested in the body's wide box before the hero swung lands all the
    // same when it reaches the capsule: each attack starts with no fist inside.
    punches_.restartWith(GameConstants::isAttacking);
    return punches_.enter(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI::onContactEnd(const Contact& contact) {
    if (contact.otherTag == "shield") shields_.leave(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI::onTriggerExit(const TriggerContact& contact) {
    if (contact.otherTag == "punch") punches_.leave(contact.other, contact.otherCollider, engine().clock().fixedStep);
}

void EnemyAI::onParticleHit(Object& system) {
    if (system.compareTag("Fire")) Damage(kFireDamage);
}

void EnemyAI::reflect(Registry& registry) {
    using E = EnemyAI;
    registry.add<E>("EnemyAI")
        .field("gpm", &E::gpm)
        .field("currentHealth", &E::currentHealth)
        .field("distance", &E::distance)
        .field("stopDistance", &E::stopDistance)
        .field("playerDetected", &E::playerDetected)
        .field("isDead", &E::isDead)
        .field("deathSound", &E::deathSound)
        .field("healthBar", &E::healthBar)
        .field("isSinking", &E::isSinking)
        .field("sinkSpeed", &E::sinkSpeed)
        .op("Damage", &E::Damage)
        .op("die", &E::die)
        .op("destroyEnemy", &E::destroyEnemy)
        .op("changeAnimatorBool", &E::changeAnimatorBoolNamed)
        .op("sinking", &E::sinking);
}

}  // namespace bp
