/*
 * Registers the joint with the physics world while it is enabled and reads its state back from the
 * slot they share. The constraint itself is handled by the world, so without a slot the joint
 * reports not holding and zero load.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Registry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace bp {

Joint::~Joint() {
    // Covers destruction while a slot is still held.
    if (world_ && slot_) world_->removeJoint(*this);
}

void Joint::onEnable() {
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->removeJoint(*this);
}

bool Joint::holding() const { return slot_ && slot_->inWorld; }
// Holds the value last stored in the slot; reading it computes nothing.
float Joint::currentForce() const { return slot_ ? slot_->lastForce : 0.f; }
float Joint::currentTorque() const { return slot_ ? slot_->lastTorque : 0.f; }

void Joint::reflect(Registry& registry) {
    registry.add<Joint>("Joint")
        .field("kind", &Joint::kind)
        .field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision)
        .op("broken", &Joint::broken);
}

}  // namespace bp
