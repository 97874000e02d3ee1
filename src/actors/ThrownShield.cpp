#include "actors/ThrownShield.h"

#include <algorithm>
#include <cmath>

#include "actors/Fighters.h"
#include "actors/StrikeAim.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bp {

namespace {
// Sweeps of one physics step: the first, and one past each shield it meets.
constexpr int kMostSweeps = 3;
}  // namespace

// The fighter is the thrower's aim as the shield leaves his hand: its start-up comes
// with the next frame, by when the aim may have lapsed (it holds 0.8 s, the throw
// leaves at 0.75 s), so a slow device's shields would fly at no one.
void ThrownShield::onCreate() { takeAim(); }

void ThrownShield::onStart() {
    // The direction is taken once: spinning the disc must not bend the flight.
    direction_ = transform().forward();
    if (glm::length(direction_) < 1e-6f) direction_ = kForward;
    direction_ = glm::normalize(direction_);
    takeAim();
}

void ThrownShield::takeAim() {
    if (!ignoreTag.empty() && !ignore_) ignore_ = scene().findWithTag(ignoreTag);
    if (!target)
        if (Object* thrower = ignore_.get())
            if (const StrikeAim* aim = thrower->getComponent<StrikeAim>()) target = aim->target();
}

void ThrownShield::home(float dt) {
    Object* t = target.get();
    if (!t) return;
    if (!standingFighter(*t)) {
        target = nullptr;
        return;
    }
    // At what can be seen of him from here: his chest, or his head over what hides it.
    const Vec3 from = transform().position();
    Vec3 aim = fighterChest(*t);
    if (PhysicsWorld* world = engine().system<PhysicsWorld>())
        if (const std::optional<Vec3> seen = fighterInSight(*t, from, *world, ignore_.get(), sightHits_)) aim = *seen;
    Vec3 to = aim - from;
    const float len = glm::length(to);
    if (len < 1e-4f) return;
    to /= len;
    const float cosine = std::clamp(glm::dot(direction_, to), -1.f, 1.f);
    // Past him: a shield does not turn round in the air.
    if (cosine < 0.f) {
        target = nullptr;
        return;
    }
    const float angle = std::acos(cosine);
    const float most = glm::radians(homingSpeed) * dt;
    if (angle <= most) {
        direction_ = to;
        return;
    }
    const Vec3 axis = glm::cross(direction_, to);
    if (glm::length(axis) < 1e-6f) return;
    direction_ = glm::normalize(glm::angleAxis(most, glm::normalize(axis)) * direction_);
}

void ThrownShield::onUpdate(float dt) {
    if (flying_ && spinPart) spinPart->transform().rotate(Vec3(0.f, spinSpeed * dt, 0.f), true);
    if (!flying_ && !putAway_ && scene().now() - landedAt_ >= spentSec) {
        putAway_ = true;
        if (Object* disc = spinPart.get()) disc->setActive(false);
        if (RigidBody* body = getComponent<RigidBody>()) body->setKinematic(true);
        if (Collider* c = getComponent<Collider>()) c->setEnabled(false);
    }
}

void ThrownShield::onFixedUpdate(float dt) {
    if (!flying_) return;
    home(dt);
    const float step = speed * dt;
    const Vec3 from = transform().position();
    if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
        QueryOptions q;
        q.includeTriggers = false;
        q.ignore = ignore_.get();
        // The sweep starts a radius behind the disc: a body running at it can close
        // the gap between two sweeps and would then enclose the start, which a sweep
        // does not report, and the shield would pass through him.
        Vec3 start = from - direction_ * radius;
        float reach = step + radius;
        // Another shield in the way, spent and lying or falling, is flown through (the
        // sweep goes on from just past it): two thrown after one man should both reach him.
        for (int sweeps = 0; sweeps < kMostSweeps && reach > 0.f; ++sweeps) {
            RaycastHit hit;
            if (!world->sphereCast(start, radius, direction_, reach, hit, q)) break;
            if (hit.object == &object() || hit.object->isDescendantOf(object())) break;
            if (hit.object->getComponent<ThrownShield>()) {
                const float past = hit.distance + 2.f * radius;
                start += direction_ * past;
                reach -= past;
                continue;
            }
            if (hit.body && !hit.body->isKinematic) hit.body->addForce(direction_ * hitForce, ForceMode::Impulse);
            land(hit.object, start + direction_ * hit.distance);
            return;
        }
    }
    transform().setPosition(from + direction_ * step);
}

void ThrownShield::land(Object* hit, const Vec3& at) {
    flying_ = false;
    landedAt_ = scene().now();
    hit_ = hit;
    transform().setPosition(at);
    // From here on it is a loose shield: solid, and falling where it struck.
    if (Collider* c = getComponent<Collider>()) c->setTrigger(false);
    if (RigidBody* body = getComponent<RigidBody>()) {
        body->setKinematic(false);
        body->setUseGravity(true);
    }
}

void ThrownShield::reflect(Registry& registry) {
    registry.add<ThrownShield>("ThrownShield")
        .field("speed", &ThrownShield::speed)
        .field("spinSpeed", &ThrownShield::spinSpeed)
        .field("radius", &ThrownShield::radius)
        .field("hitForce", &ThrownShield::hitForce)
        .field("ignoreTag", &ThrownShield::ignoreTag)
        .field("spinPart", &ThrownShield::spinPart)
        .field("target", &ThrownShield::target)
        .field("homingSpeed", &ThrownShield::homingSpeed)
        .field("spentSec", &ThrownShield::spentSec)
        .op("flying", &ThrownShield::flying);
}

}  // namespace bp
