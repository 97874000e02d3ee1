/*
 * Runs a gun's firing cycle as two methods that schedule each other, so it needs no per-frame
 * update. The cycle begins once the line and sound components have been looked up at start. A
 * permitted shot casts one ray at once and applies its damage or push immediately, while a routine
 * only times how long the line and flash stay visible.
 */
#include "actors/MuzzleFire.h"

#include "actors/Player.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/LineRenderer.h"

namespace bp {

void MuzzleFire::onStart() {
    laserLine = getComponent<LineRenderer>();
    gunAudio = getComponent<AudioSource>();
    // A shot line left on in the scene would hang in the air until the first shot.
    showShot(false);
    showMuzzleFire();
}

void MuzzleFire::onDisable() {
    // A routine stops with its object, so a line it showed would come back with it.
    showShot(false);
}

void MuzzleFire::showShot(bool visible) {
    if (LineRenderer* line = laserLine.get()) line->setEnabled(visible);
    if (Object* f = flash.get()) f->setActive(visible);
}

void MuzzleFire::showMuzzleFire() {
    // With interval 0.5, attempts come about 1 s apart. If fireRate is 1.5, a shot at 1 s sets
    // nextFire to 2.5, so the attempt at 2 s is refused and the one at 3 s fires.
    const float now = static_cast<float>(scene().now());
    // A disabled gun (its gunman knocked down as a ragdoll) keeps its cycle but is silent.
    if (shouldShow && now > nextFire && isActiveAndEnabled()) {
        nextFire = now + fireRate;
        ++shots_;
        startRoutine(ShotEffect());
        Object* aim = fpsCam.get();
        const Vec3 origin = aim ? aim->transform().position() : transform().position();
        const Vec3 direction = aim ? aim->transform().forward() : transform().forward();
        LineRenderer* line = laserLine.get();
        // The drawn line may start at the muzzle while the ray starts at the aiming object; both
        // finish at the same point.
        if (line) line->setPosition(0, gunEnd ? gunEnd->transform().position() : origin);
        RaycastHit hit;
        QueryOptions q;
        q.includeTriggers = false;
        PhysicsWorld* world = engine().system<PhysicsWorld>();
        if (world && world->raycast(origin, direction, weaponRange, hit, q)) {
            if (line) line->setPosition(1, hit.point);
            if (hit.object && hit.object->compareTag("Player"))
                if (Player* hero = hit.object->getComponent<Player>()) hero->Damage(gunDamage);
            // The normal points out of the surface, so it is negated to push inward: normal (0, 0,
            // -1) with hitForce 100 gives (0, 0, 100).
            if (hit.body) hit.body->addForce(-hit.normal * hitForce, ForceMode::Force);
        } else if (line) {
            line->setPosition(1, origin + direction * weaponRange);
        }
    }
    // Scheduled outside the firing test, because a refused attempt would otherwise end the cycle
    // for good.
    invoke("hideMuzzleFire", interval);
}

void MuzzleFire::hideMuzzleFire() { invoke("showMuzzleFire", interval); }

Routine MuzzleFire::ShotEffect() {
    if (AudioSource* s = gunAudio.get()) s->play();
    showShot(true);
    co_await waitSeconds(shotDuration);
    showShot(false);
}

void MuzzleFire::reflect(Registry& registry) {
    using M = MuzzleFire;
    registry.add<M>("MuzzleFire")
        .field("interval", &M::interval)
        .field("shouldShow", &M::shouldShow)
        .field("gunDamage", &M::gunDamage)
        .field("fireRate", &M::fireRate)
        .field("weaponRange", &M::weaponRange)
        .field("hitForce", &M::hitForce)
        .field("gunEnd", &M::gunEnd)
        .field("fpsCam", &M::fpsCam)
        .field("flash", &M::flash)
        .field("shotDuration", &M::shotDuration)
        .field("gunAudio", &M::gunAudio)
        .field("laserLine", &M::laserLine)
        .field("nextFire", &M::nextFire)
        .op("showMuzzleFire", &M::showMuzzleFire)
        .op("hideMuzzleFire", &M::hideMuzzleFire)
        .op("shotsFired", &M::shotsFired);
}

}  // namespace bp
