#include "actors/Player.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiSlider.h"
#include "state/GameConstants.h"

namespace bp {

void Player::Damage(int damageAmount) {
    currentHealth -= damageAmount;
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
    GameConstants::failLevel(FailReason::HeroDown);
}

void Player::changeAnimatorBool(const std::string& boolName, bool state) {
    if (Animator* anim = getComponent<Animator>()) anim->setBool(boolName, state);
}

void Player::changeAnimatorBoolNamed(const std::string& assignment) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        changeAnimatorBool(assignment, true);
        return;
    }
    const std::string value = assignment.substr(eq + 1);
    changeAnimatorBool(assignment.substr(0, eq), value == "true" || value == "1");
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
