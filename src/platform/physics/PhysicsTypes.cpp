/*
 * Hands one registry in turn to the static reflect function of six physics component types; it
 * keeps no state, and a type left out here would not reach that registry.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/VehicleController.h"

namespace bp {

void registerPhysicsTypes(Registry& registry) {
    RigidBody::reflect(registry);
    BoxCollider::reflect(registry);
    SphereCollider::reflect(registry);
    CapsuleCollider::reflect(registry);
    Joint::reflect(registry);
    VehicleController::reflect(registry);
}

}  // namespace bp
