/*
 * Swings a sight ray between two yaw limits fixed at start and flags the owning enemy when the ray
 * meets the hero. The angle comes from the scene clock rather than from accumulated steps, so it
 * does not drift with frame rate.
 */
#include "actors/PlayerDetect.h"

#include <cmath>

#include "actors/EnemyAI.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

namespace {
// Rises from 0 to `length` and falls back, over and over.
double pingPong(double t, double length) {
    const double m = std::fmod(t, 2.0 * length);
    // fmod keeps the sign of t, so a negative remainder is shifted up: with length 1, t = -0.5
    // becomes 1.5 and yields 0.5.
    const double wrapped = m < 0.0 ? m + 2.0 * length : m;
    return length - std::abs(wrapped - length);
}
}  // namespace

void PlayerDetect::onStart() {
    const Vec3 e = transform().eulerAngles();
    // A starting yaw of 30 with Angle 70 gives limits of 100 and -40.
    pointA = e + Vec3(0.f, Angle, 0.f);
    pointB = e + Vec3(0.f, -Angle, 0.f);
    owner_ = object().getComponentInParent<EnemyAI>();
}

void PlayerDetect::onUpdate(float) {
    const float t = static_cast<float>(pingPong(scene().now() * speed, 1.0));
    transform().setEulerAngles(pointA + (pointB - pointA) * t);

    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world) return;
    QueryOptions q;
    q.includeTriggers = false;
    EnemyAI* ai = owner_.get();
    if (ai) q.ignore = &ai->object();
    RaycastHit hit;
    if (!world->raycast(transform().position(), transform().forward(), Range, hit, q)) return;
    // Without an owner the sweep still turns, but a sighting has no effect.
    if (!hit.object || !hit.object->compareTag("Player") || !ai) return;
    ai->changeAnimatorBool("playerDetected", true);
    ai->playerDetected = true;
}

void PlayerDetect::reflect(Registry& registry) {
    using P = PlayerDetect;
    registry.add<P>("PlayerDetect")
        .field("Angle", &P::Angle)
        .field("speed", &P::speed)
        .field("Range", &P::Range)
        .field("pointA", &P::pointA)
        .field("pointB", &P::pointB);
}

}  // namespace bp
