// Player: the hero's health, what hits do to it and the death that fails the level.
// Each hit lowers currentHealth and the health bar by the same amount; the first hit
// that leaves currentHealth at 0 or below plays deathSound, raises the animator flag
// "isDead" and, 3 s of game time later (destroyEnemy), starts the sinking (out of the
// physics' collision response, so the ground does not hold him up) and sets
// GameConstants::isLevelFail. A contact with an object tagged "Weapon" is a hit of 2.
// Scene fields:
//   currentHealth  remaining health (whole points). Default 3
//   isDead         the death sequence has started; never cleared. Default false
//   deathSound     AudioSource played at death. Default none
//   healthBar      UiSlider lowered by each hit; its range belongs to the scene. Default none
//   sinkSpeed      metres per second of game time the dead hero sinks along its own
//                  down axis. Default 2.5
// The hero's collider must sit on this object, since gunfire looks for Player on the
// object it hit.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Registry;
class UiSlider;

class Player : public Component {
public:
    int currentHealth = 3;
    bool isDead = false;
    Ref<AudioSource> deathSound;
    Ref<UiSlider> healthBar;
    float sinkSpeed = 2.5f;

    void Damage(int damageAmount);
    void die();
    // Delayed call, 3 s after die().
    void destroyEnemy();
    void changeAnimatorBool(const std::string& boolName, bool state);
    // The one-argument form bindings and scripts can call: "flag=true", "flag=false",
    // or a bare "flag" for true.
    void changeAnimatorBoolNamed(const std::string& assignment);

    bool sinking() const { return isSinking; }

    static constexpr int kWeaponDamage = 2;
    static constexpr float kSinkDelaySec = 3.f;

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
    void onContactBegin(const Contact& contact) override;

private:
    bool isSinking = false;
};

}  // namespace bp
