#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace bp {

Joint::~Joint() {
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
float Joint::currentForce() const { return slot_ ? slot_->lastForce : 0.f; }
float Joint::currentTorque() const { return slot_ ? slot_->lastTorque : 0.f; }

}  // namespace bp
