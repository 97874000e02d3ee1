// EnemyAI2: a close-range gunman (the terrorists of level 8 among them). Once it has
// noticed the hero (the hero entering its trigger volume, or a hit) it faces the hero
// and runs at him over the navigation mesh, and its gun (MuzzleFire) may fire while
// the hero is within 5 m, with the animator flag "isClose" raised. Hits: a thrown
// shield coming into contact 34, a punch entering its trigger while the hero attacks
// 20 (each entry counts once, however many of the body's volumes the fist or the
// shield crosses on the way in: BlowEntries.h); each takes twice that from
// currentHealth and the bare amount from the health bar. The
// first hit that leaves currentHealth at 0 or below switches the gun off, raises
// "isDead" and GameConstants::enemyDeadCount, plays deathSound and removes the object
// 5 s of game time later. No sight sweep, no fire damage, no sinking unless the scene
// or a script sets isSinking (then it goes down 2.5 m/s, out of the physics' way).
// At start-up it takes the first direction arrow; at death it hands its arrows on
// (EnemyArrows.h).
// Scene fields:
//   gpm            the scene's GamePlayManager (its player and arrow). Default: the
//                  scene's own, found at start-up
//   currentHealth  remaining health (whole points). Default 3
//   player         the hero as this gunman sees him: distance and facing. Default: gpm's player
//   muzzleFire     this gunman's gun. Default none
//   distance       metres to player on the last frame before death. Default 0
//   playerDetected has noticed the hero; never cleared. Default false
//   isDead         dead; never cleared. Default false
//   deathSound     AudioSource played at death. Default none
//   oneTimeCheck   the death has been triggered; guards a second one. Default false
//   isSinking      sinks while set; nothing in the game sets it. Default false
//   healthBar      UiSlider lowered by each hit. Default none
// Animator flags set on this object: "playerDetected", "isClose", "isDead", and the
// trigger "hit" for a hit that does not kill.
#pragma once

#include <string>

#include "actors/BlowEntries.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class GamePlayManager;
class MuzzleFire;
class NavAgent;
class Registry;
class UiSlider;

class EnemyAI2 : public Component {
public:
    Ref<GamePlayManager> gpm;
    int currentHealth = 3;
    Ref<Object> player;
    Ref<MuzzleFire> muzzleFire;
    float distance = 0.f;
    bool playerDetected = false;
    bool isDead = false;
    Ref<AudioSource> deathSound;
    bool oneTimeCheck = false;
    bool isSinking = false;
    Ref<UiSlider> healthBar;

    void Damage(int damageAmount);
    void die();
    void changeAnimatorBool(const std::string& boolName, bool state);
    // The one-argument form for bindings and scripts: "flag=true", "flag=false", "flag".
    void changeAnimatorBoolNamed(const std::string& assignment);
    void markDetected();

    static constexpr float kCloseRange = 5.f;
    static constexpr float kSinkSpeed = 2.5f;
    static constexpr float kRemoveAfterDeathSec = 5.f;
    static constexpr int kShieldDamage = 34;
    static constexpr int kPunchDamage = 20;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onDisable() override;
    void onContactBegin(const Contact& contact) override;
    void onContactEnd(const Contact& contact) override;
    void onTriggerEnter(const TriggerContact& contact) override;
    void onTriggerExit(const TriggerContact& contact) override;

private:
    void setGun(bool on);
    bool punchEnters(const TriggerContact& contact);

    Ref<NavAgent> agent_;
    BlowEntries punches_;  // entered while the hero attacks, since his attack began
    BlowEntries shields_;
    bool leftPhysics_ = false;
};

}  // namespace bp
