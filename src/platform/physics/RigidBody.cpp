/*
 * Passes velocity, force and pose calls on the component to the Bullet body held in its slot.
 * Enabling registers with the PhysicsWorld, disabling takes the body out, and the live state sits
 * in the slot they share. Most calls go through ready() first, which flushes the world's waiting
 * work so that a newly added body can be used at once. With no body, velocities are parked in the
 * rest fields, pose reads fall back to the object's transform, and forces and torques are dropped.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace bp {

using physics_detail::toBt;
using physics_detail::toQuat;
using physics_detail::toVec;

RigidBody::~RigidBody() {
    if (world_ && slot_) world_->removeBody(*this);
}

void RigidBody::onEnable() {
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addBody(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->removeBody(*this);
}

// Const, yet it can change the world: flush() builds what is waiting. The slot is tested again
// afterwards because its state may differ from what it was before the flush.
bool RigidBody::ready() const {
    if (!world_ || !slot_) return false;
    world_->flush();
    return slot_ && slot_->inWorld && slot_->body;
}

bool RigidBody::inWorld() const { return slot_ && slot_->inWorld; }

Vec3 RigidBody::velocity() const { return ready() ? toVec(slot_->body->getLinearVelocity()) : restVelocity_; }

void RigidBody::setVelocity(const Vec3& v) {
    // With no body the value is parked, and a later call replaces it rather than adding to it.
    if (!ready()) {
        restVelocity_ = v;
        return;
    }
    // A kinematic body takes its velocity from the motion of its object's transform, so the value
    // is ignored and not stored.
    if (slot_->kinematic) return;
    slot_->body->setLinearVelocity(toBt(v));
    // Bullet does not integrate a sleeping body, so without this the new velocity would have no
    // effect until something else woke it.
    slot_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return ready() ? toVec(slot_->body->getAngularVelocity()) : restAngularVelocity_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (!ready()) {
        restAngularVelocity_ = w;
        return;
    }
    // Frozen rotation blocks spin set here, while moveRotation still turns such a body.
    if (slot_->kinematic || slot_->freeze) return;
    slot_->body->setAngularVelocity(toBt(w));
    slot_->body->activate(true);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    if (!ready() || slot_->kinematic) return;
    btRigidBody& b = *slot_->body;
    const btVector3 f = toBt(force);
    // Bullet divides forces and impulses by mass, so Acceleration multiplies by it first: 3 m/s²
    // on 2 kg becomes 6 N, which gives 3 again. An Impulse of 10 on the same body adds 5 m/s,
    // while VelocityChange adds its value as it stands.
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        case ForceMode::Acceleration: b.applyCentralForce(f * slot_->mass); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
    }
    b.activate(true);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!ready() || slot_->kinematic || slot_->freeze) return;
    btRigidBody& b = *slot_->body;
    const btVector3 t = toBt(torque);
    // Bullet stores the inverse inertia tensor. Inverting it gives the inertia, and inertia times
    // the wanted angular acceleration is the torque to apply. If it cannot be inverted,
    // Acceleration adds nothing.
    const btMatrix3x3& invI = b.getInvInertiaTensorWorld();
    const bool invertible = std::abs(invI.determinant()) > 1e-12f;
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Acceleration:
            if (invertible) b.applyTorque(invI.inverse() * t);
            break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t); break;
    }
    b.activate(true);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!ready() || slot_->kinematic) return;
    btRigidBody& b = *slot_->body;
    const btVector3 f = toBt(force);
    // Lever arm from the centre of mass, in world axes. A force of 10 N along y applied 2 m out
    // along x also gives a torque of 20 about z.
    const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b.applyForce(f, rel); break;
        case ForceMode::Acceleration: b.applyForce(f * slot_->mass, rel); break;
        case ForceMode::Impulse: b.applyImpulse(f, rel); break;
        // Scaling by mass makes the linear change equal f, but the spin it causes still depends on
        // the body's inertia.
        case ForceMode::VelocityChange: b.applyImpulse(f * slot_->mass, rel); break;
    }
    b.activate(true);
}

Vec3 RigidBody::position() const {
    return ready() ? toVec(slot_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quat RigidBody::rotation() const {
    return ready() ? toQuat(slot_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void RigidBody::movePosition(const Vec3& p) {
    // The object moves even when there is no body to move with it.
    transform().setPosition(p);
    if (!ready() || slot_->kinematic) return;  // a kinematic body gets there in the next step, as velocity
    btTransform t = slot_->body->getWorldTransform();
    t.setOrigin(toBt(p));
    slot_->body->setWorldTransform(t);
    // Bullet derives motion state poses from the interpolation transform, so both must move or the
    // old place would show up again.
    slot_->body->setInterpolationWorldTransform(t);
    slot_->body->activate(true);
    // Brings the slot's record into line with the object, using the value read back from the
    // transform rather than p.
    slot_->lastPos = transform().position();
}

void RigidBody::moveRotation(const Quat& q) {
    transform().setRotation(q);
    if (!ready() || slot_->kinematic) return;
    btTransform t = slot_->body->getWorldTransform();
    // glm returns the identity for a zero quaternion, so the body still gets a valid rotation.
    t.setRotation(toBt(glm::normalize(q)));
    slot_->body->setWorldTransform(t);
    slot_->body->setInterpolationWorldTransform(t);
    slot_->body->activate(true);
    slot_->lastRot = transform().rotation();
}

void RigidBody::setKinematic(bool kinematic) {
    // The field keeps the choice even with no body; a live body is brought into line at once.
    isKinematic = kinematic;
    if (ready()) world_->impl_->applyBodyFields(*slot_, false);
}

void RigidBody::setUseGravity(bool on) {
    useGravity = on;
    if (ready()) world_->impl_->applyBodyFields(*slot_, false);
}

void RigidBody::setFreezeRotation(bool frozen) {
    freezeRotation = frozen;
    if (ready()) world_->impl_->applyBodyFields(*slot_, false);
}

// A body that is out of the world counts as not sleeping.
bool RigidBody::isSleeping() const { return ready() && !slot_->body->isActive(); }

void RigidBody::wakeUp() {
    if (ready()) slot_->body->activate(true);
}

void RigidBody::reflect(Registry& registry) {
    registry.add<RigidBody>("RigidBody")
        .field("mass", &RigidBody::mass)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("useGravity", &RigidBody::useGravity)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("freezeRotation", &RigidBody::freezeRotation)
        .op("setKinematic", &RigidBody::setKinematic)
        .op("setUseGravity", &RigidBody::setUseGravity)
        .op("setFreezeRotation", &RigidBody::setFreezeRotation)
        .op("wakeUp", &RigidBody::wakeUp)
        .op("kinematic", &RigidBody::kinematic)
        .op("gravity", &RigidBody::gravity);
}

}  // namespace bp
