// Joint: ties the rigid body on its object to another body, or to the world, and
// can be torn apart (a chain that must hold). The scene sets kind (0 fixed,
// 1 hinge, 2 ball; 0), connectedBody (a RigidBody, null: the world), anchor (metres
// in this object's own axes, (0, 0, 0)), axis (hinge axis in this object's axes,
// (1, 0, 0)), breakForce (newtons, unbreakable when left out), breakTorque (newton
// metres, unbreakable when left out) and enableCollision (bool, false: the two
// bodies pass through each other).
//
// The joint takes hold at the pose the two bodies have when both are first in the
// world. When the force it carries in a physics step exceeds breakForce (or the
// torque exceeds breakTorque) it lets go for good: every component on its object
// gets one joint-break notification with that force, and `broken` reads true. While
// either body is out of the world (deactivated) it holds nothing and takes hold again,
// at the poses of that moment, when both are back; once its connected body is
// destroyed it holds nothing for good.
#pragma once

#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class PhysicsWorld;
class RigidBody;

namespace physics_detail {
struct JointSlot;
}

enum class JointKind { Fixed = 0, Hinge = 1, Ball = 2 };

class Joint : public Component {
public:
    JointKind kind = JointKind::Fixed;
    Ref<RigidBody> connectedBody;
    Vec3 anchor{0.f};
    Vec3 axis{1.f, 0.f, 0.f};
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();
    bool enableCollision = false;

    ~Joint() override;

    bool broken() { return broken_; }
    // Holding its bodies now.
    bool holding() const;
    // The force and torque it carried in the last physics step.
    float currentForce() const;
    float currentTorque() const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointSlot* slot_ = nullptr;
    bool broken_ = false;
};

}  // namespace bp
