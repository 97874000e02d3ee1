// Registration of the physics components under their scene names: RigidBody,
// BoxCollider, SphereCollider, CapsuleCollider, Joint, VehicleController.
#pragma once

namespace bp {

class Registry;

void registerPhysicsTypes(Registry& registry);

}  // namespace bp
