#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/VehicleController.h"

namespace bp {

namespace {

// The fields every collider shape shares.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& t) {
    return t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("dynamicFriction", &Collider::dynamicFriction)
        .field("staticFriction", &Collider::staticFriction)
        .field("bounciness", &Collider::bounciness)
        .field("walkable", &Collider::walkable);
}

}  // namespace

void registerPhysicsTypes(Registry& r) {
    r.add<RigidBody>("RigidBody")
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

    auto box = r.add<BoxCollider>("BoxCollider");
    colliderFields(box).field("size", &BoxCollider::size);

    auto sphere = r.add<SphereCollider>("SphereCollider");
    colliderFields(sphere).field("radius", &SphereCollider::radius);

    auto capsule = r.add<CapsuleCollider>("CapsuleCollider");
    colliderFields(capsule)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .op("setDirection", &CapsuleCollider::setDirection);

    r.add<Joint>("Joint")
        .field("kind", &Joint::kind)
        .field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("axis", &Joint::axis)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque)
        .field("enableCollision", &Joint::enableCollision)
        .op("broken", &Joint::broken);

    r.add<VehicleController>("VehicleController")
        .field("wheelPositions", &VehicleController::wheelPositions)
        .field("wheelObjects", &VehicleController::wheelObjects)
        .field("wheelRadius", &VehicleController::wheelRadius)
        .field("suspensionRestLength", &VehicleController::suspensionRestLength)
        .field("suspensionStiffness", &VehicleController::suspensionStiffness)
        .field("suspensionDamping", &VehicleController::suspensionDamping)
        .field("suspensionCompression", &VehicleController::suspensionCompression)
        .field("frictionSlip", &VehicleController::frictionSlip)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("motorForce", &VehicleController::motorForce)
        .field("brakeForce", &VehicleController::brakeForce)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .op("setThrottle", &VehicleController::setThrottle)
        .op("setSteering", &VehicleController::setSteering)
        .op("setBrake", &VehicleController::setBrake)
        .op("throttle", &VehicleController::throttle)
        .op("steering", &VehicleController::steering)
        .op("brake", &VehicleController::brake);
}

}  // namespace bp
