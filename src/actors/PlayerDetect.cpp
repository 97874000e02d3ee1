#include "actors/PlayerDetect.h"

#include <algorithm>
#include <cmath>

#include "actors/EnemyAI.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

namespace {
// Rays of one frame's sweep are at most this far apart: under the hero's width at the
// end of a gangster's 15 m reach. A frame longer than a second's sweep casts no more.
constexpr double kMostDegBetweenRays = 1.5;
constexpr int kMostRaysAFrame = 200;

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

Vec3 PlayerDetect::sweepAt(double sec) const {
    const float t = static_cast<float>(pingPong(sec * speed, 1.0));
    return pointA + (pointB - pointA) * t;
}

void PlayerDetect::onUpdate(float) {
    const double now = scene().now();
    const double from = lastSec_ >= 0.0 && lastSec_ <= now ? lastSec_ : now;
    lastSec_ = now;
    transform().setEulerAngles(sweepAt(now));

    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world) return;
    QueryOptions q;
    q.includeTriggers = false;
    EnemyAI* ai = owner_.get();
    if (ai) q.ignore = &ai->object();
    // The eye sees what it passes over in the frame, not only where it ends: one ray a
    // frame leaves gaps that grow with the frame (9 degrees at 30 frames a second, 2 m
    // at the end of the gangster's 15 m reach, wide enough to miss a man), so a slow
    // phone's enemies would notice the hero later than a fast one's.
    const double sweptDeg = 2.0 * std::abs(Angle) * std::abs(speed) * (now - from);
    const int rays = std::clamp(static_cast<int>(std::ceil(sweptDeg / kMostDegBetweenRays)), 1, kMostRaysAFrame);
    const Vec3 eye = transform().position();
    for (int k = 1; k <= rays; ++k) {
        const Vec3 forward = k == rays ? transform().forward()
                                       : quatFromEuler(sweepAt(from + (now - from) * k / rays)) * kForward;
        RaycastHit hit;
        if (!world->raycast(eye, forward, Range, hit, q)) continue;
        if (!hit.object || !hit.object->compareTag("Player") || !ai) continue;
        ai->changeAnimatorBool("playerDetected", true);
        ai->playerDetected = true;
        return;
    }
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
