#include "actors/Player.h"

#include "actors/AnimatorFlags.h"
#include "actors/CharacterMotion.h"
#include "actors/HitFeedback.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiSlider.h"
#include "state/GameConstants.h"

namespace bp {

void Player::Damage(int damageAmount) {
    // The bar alone is easily missed in a fight: he flashes, the view shakes.
    if (HitFeedback* fb = getComponent<HitFeedback>(); fb && !isDead && damageAmount > 0) fb->struck();
    currentHealth = saturatingSub(currentHealth, damageAmount);
    if (UiSlider* bar = healthBar.get()) bar->setValue(bar->value - static_cast<float>(damageAmount));
    // Hits after death keep lowering the numbers but never start a second sequence.
    if (currentHealth <= 0 && !isDead) {
        die();
        isDead = true;
    }
}

void Player::die() {
    if (AudioSource* s = deathSound.get()) s->play();
    if (Animator* anim = getComponent<Animator>()) anim->setBool("isDead", true);
    invoke("destroyEnemy", kSinkDelaySec);
}

void Player::destroyEnemy() {
    isSinking = true;
    // Moved down while physics still holds him up, the ground would push him back.
    leaveCollisionResponse(object());
    GameConstants::failLevel(FailReason::HeroDown);
}

void Player::changeAnimatorBool(const std::string& boolName, bool state) {
    if (Animator* anim = getComponent<Animator>()) anim->setBool(boolName, state);
}

void Player::changeAnimatorBoolNamed(const std::string& assignment) {
    setAnimatorFlagFromText(getComponent<Animator>(), assignment);
}

void Player::onUpdate(float dt) {
    // dt is the scaled frame time, so a paused game (time scale 0) stops the sinking.
    if (isSinking) transform().translate(Vec3(0.f, -sinkSpeed * dt, 0.f), true);
}

void Player::onContactBegin(const Contact& contact) {
    if (contact.otherTag == "Weapon") Damage(kWeaponDamage);
}

void Player::reflect(Registry& registry) {
    registry.add<Player>("Player")
        .field("currentHealth", &Player::currentHealth)
        .field("isDead", &Player::isDead)
        .field("deathSound", &Player::deathSound)
        .field("healthBar", &Player::healthBar)
        .field("isSinking", &Player::isSinking)
        .field("sinkSpeed", &Player::sinkSpeed)
        .op("Damage", &Player::Damage)
        .op("die", &Player::die)
        .op("destroyEnemy", &Player::destroyEnemy)
        .op("changeAnimatorBool", &Player::changeAnimatorBoolNamed);
}

}  // namespace bp
