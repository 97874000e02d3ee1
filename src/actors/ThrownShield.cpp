/*
 * The flight runs on one flag, flying_: onStart fixes the course, then each onFixedUpdate sweeps
 * one step ahead and either moves the object or passes the contact to land. Clearing the flag
 * there is final, so both updates return early from then on and the loose body is no longer moved
 * from here.
 */
#include "actors/ThrownShield.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace bp {

void ThrownShield::onStart() {
    // The direction is taken once: spinning the disc must not bend the flight.
    direction_ = transform().forward();
    // Normalizing a zero vector would divide by zero and spread NaN into the position, so a
    // near-zero direction falls back to kForward.
    if (glm::length(direction_) < 1e-6f) direction_ = kForward;
    direction_ = glm::normalize(direction_);
    if (!ignoreTag.empty()) ignore_ = scene().findWithTag(ignoreTag);
}

void ThrownShield::onUpdate(float dt) {
    if (flying_ && spinPart) spinPart->transform().rotate(Vec3(0.f, spinSpeed * dt, 0.f), true);
}

void ThrownShield::onFixedUpdate(float dt) {
    if (!flying_) return;
    // At speed 18 and a dt of 0.02 s the step is 0.36 m, which is also how far the sweep looks, so
    // nothing within this step is jumped over.
    const float step = speed * dt;
    const Vec3 from = transform().position();
    if (PhysicsWorld* world = engine().system<PhysicsWorld>()) {
        QueryOptions q;
        q.includeTriggers = false;
        q.ignore = ignore_.get();
        RaycastHit hit;
        if (world->sphereCast(from, radius, direction_, step, hit, q) && hit.object != &object() &&
            !hit.object->isDescendantOf(object())) {
            // The push comes before land and is an impulse, so its strength does not depend on dt.
            if (hit.body && !hit.body->isKinematic) hit.body->addForce(direction_ * hitForce, ForceMode::Impulse);
            land(hit.object, from + direction_ * hit.distance);
            return;
        }
    }
    transform().setPosition(from + direction_ * step);
}

void ThrownShield::land(Object* hit, const Vec3& at) {
    flying_ = false;
    hit_ = hit;
    transform().setPosition(at);
    // From here on it is a loose shield: solid, and falling where it struck.
    if (Collider* c = getComponent<Collider>()) c->isTrigger = false;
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
        .op("flying", &ThrownShield::flying);
}

}  // namespace bp
