// EnemyAI: a pursuing enemy of the fighting levels (a gangster, a robber). It waits
// until it notices the hero (its eye's sight ray, the hero entering its trigger
// volume, or any hit), then faces the hero and runs at him over the navigation mesh
// with the NavAgent on its object, raising the animator flag "isClose" while within
// stopDistance. Hits: a thrown shield coming into contact 34, a punch entering its
// trigger while the hero attacks 20 (each entry counts once, however many of the
// body's volumes the fist or the shield crosses on the way in: BlowEntries.h),
// particles of a system tagged "Fire" 2. The first hit that leaves currentHealth at
// 0 or below plays deathSound, raises "isDead" and GameConstants::enemyDeadCount;
// 3 s of game time later the body starts sinking (out of the physics' collision
// response, so nothing pushes it back up) and 3 s after that the object is destroyed. Every contact and trigger entry is logged. At start-up
// it takes the first direction arrow; at death it hands its arrows on (EnemyArrows.h).
// Scene fields:
//   gpm           the scene's GamePlayManager (its player and arrow). Default: the
//                 scene's own, found at start-up
//   currentHealth remaining health (whole points). Default 3
//   stopDistance  metres to the hero at or below which the enemy is close. Default 0
//   playerDetected  has noticed the hero; never cleared. Default false
//   isDead        the death sequence has started; never cleared. Default false
//   deathSound    AudioSource played at death. Default none
//   healthBar     UiSlider lowered by each hit (its range belongs to the scene). Default none
//   sinkSpeed     metres per second of game time the body sinks. Default 2.5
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
class NavAgent;
class Registry;
class UiSlider;

class EnemyAI : public Component {
public:
    Ref<GamePlayManager> gpm;
    int currentHealth = 3;
    float stopDistance = 0.f;
    bool playerDetected = false;
    bool isDead = false;
    Ref<AudioSource> deathSound;
    Ref<UiSlider> healthBar;
    float sinkSpeed = 2.5f;

    void Damage(int damageAmount);
    void die();
    // Delayed call, 3 s after die(): the sinking, then removal 3 s later.
    void destroyEnemy();
    void changeAnimatorBool(const std::string& boolName, bool state);
    // The one-argument form for bindings and scripts: "flag=true", "flag=false", "flag".
    void changeAnimatorBoolNamed(const std::string& assignment);
    // Notices the hero: playerDetected and its animator flag.
    void markDetected();

    float lastDistance() const { return distance; }
    bool sinking() const { return isSinking; }

    static constexpr int kShieldDamage = 34;
    static constexpr int kPunchDamage = 20;
    static constexpr int kFireDamage = 2;
    static constexpr float kSinkDelaySec = 3.f;
    static constexpr float kRemoveAfterSinkSec = 3.f;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onContactBegin(const Contact& contact) override;
    void onDisable() override;
    void onContactEnd(const Contact& contact) override;
    void onTriggerEnter(const TriggerContact& contact) override;
    void onTriggerExit(const TriggerContact& contact) override;
    void onParticleHit(Object& system) override;

private:
    void logTouch(std::string_view tag, const Object* other);

    float distance = 0.f;
    bool isSinking = false;

    bool punchEnters(const TriggerContact& contact);

    Ref<NavAgent> agent_;
    BlowEntries punches_;  // entered while the hero attacks, since his attack began
    BlowEntries shields_;
};

}  // namespace bp
