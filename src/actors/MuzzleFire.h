// MuzzleFire: the gun of an armed enemy. From start-up on it makes one shot attempt
// every 2 x interval seconds of game time (showMuzzleFire and hideMuzzleFire hand the
// cycle to each other by delayed calls); an attempt fires only while shouldShow is
// set and no sooner than fireRate after the last shot. A shot is a hitscan ray from
// fpsCam along its forward direction: the first solid collider stops it (trigger
// volumes do not), a rigid body hit is pushed into the surface with hitForce, and a
// hit on the hero's collider calls Player::Damage(gunDamage). The shot shows for
// 0.07 s as a line from gunEnd to the point hit (full weaponRange on a miss), with
// the shot sound and the muzzle flash. Game-wide counters are never touched.
// Scene fields:
//   interval     half-period of the firing cycle, seconds. Default 0.5
//   shouldShow   the gun may fire; switched by its owner. Default false
//   gunDamage    damage of a shot that hits the hero. Default 0
//   fireRate     least seconds between two shots. Default 0.25
//   weaponRange  metres a shot reaches. Default 50
//   hitForce     newtons pushed into a rigid body a shot hits, over one physics step. Default 100
//   gunEnd       the muzzle: where the shot line starts. Default none
//   fpsCam       the aiming object: shots start at it and run along its forward. Default none
//   flash        an object shown for as long as the shot line (the muzzle flash). Default none
// The LineRenderer (the shot) and the AudioSource (its sound) sit on the gun's own object.
// A disabled gun keeps its cycle and fires nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace bp {

class AudioSource;
class LineRenderer;
class Registry;

class MuzzleFire : public Component {
public:
    float interval = 0.5f;
    bool shouldShow = false;
    int gunDamage = 0;
    float fireRate = 0.25f;
    float weaponRange = 50.f;
    float hitForce = 100.f;
    Ref<Object> gunEnd;
    Ref<Object> fpsCam;
    Ref<Object> flash;

    void showMuzzleFire();
    void hideMuzzleFire();
    Routine ShotEffect();

    float nextFireTime() const { return nextFire; }
    // Shots fired since start-up (for tests and tools).
    int shotsFired() const { return shots_; }

    static constexpr float kShotDurationSec = 0.07f;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onDisable() override;

private:
    void showShot(bool visible);

    float shotDuration = kShotDurationSec;
    Ref<AudioSource> gunAudio;
    Ref<LineRenderer> laserLine;
    float nextFire = 0.f;
    int shots_ = 0;
};

}  // namespace bp
