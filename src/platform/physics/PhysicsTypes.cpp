#include "platform/physics/PhysicsTypes.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Registry.h"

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
    // PhysicsWorld::sceneLoaded reads it. A hundred g either way is far past any game
    // and still well inside what the solver's floats hold.
    registry.addSceneSetting("gravity", [](const Json& v, const Json*& wrong, std::string& error) {
        constexpr double kMost = 1000.0;
        bool ok = v.is_array() && v.size() == 3;
        for (std::size_t i = 0; ok && i < 3; ++i) {
            ok = v[i].is_number() && std::abs(v[i].get<double>()) <= kMost;
            if (!ok) wrong = &v[i];
        }
        if (!ok) error = "expected [x, y, z] in m/s^2, each from -1000 to 1000, found " + v.dump();
        return ok;
    });
}

}  // namespace bp
