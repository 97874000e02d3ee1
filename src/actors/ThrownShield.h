// ThrownShield: the shield the hero throws. It flies on along the forward direction
// it had when it was copied, spinning its disc, and sweeps its path ahead every
// physics step; the first solid collider in the way (never the thrower, nor a
// trigger) takes a push and stops it, and the shield drops as a loose dynamic body.
// A shield thrown at a fighter (its target: the one the thrower's StrikeAim aimed at,
// unless the scene names one) bends its flight towards that fighter's body at up to
// homingSpeed, so it reaches one who moved while the arm swung; once past him, or when
// he is down, it flies straight. spentSec after it stopped it is put away (hidden,
// out of the physics), as the hero's own shield is back on his arm by then.
// Enemy trigger volumes see it by its tag "shield" on the way. It needs a kinematic
// RigidBody and a trigger collider on its object while flying.
// Scene fields:
//   speed        metres per second of game time. Default 18
//   spinSpeed    degrees per second the spinPart turns about its own up axis. Default 720
//   radius       metres of the swept ball that finds what is in the way. Default 0.35
//   hitForce     newton seconds pushed into a dynamic body it hits. Default 8
//   ignoreTag    objects with this tag (and everything below them) are flown through:
//                the thrower. Default "Player"
//   spinPart     the visible disc. Default none (nothing spins)
//   target       the fighter it flies at. Default none: the thrower's aim's
//   homingSpeed  degrees per second its flight may bend towards the target. Default 720
//   spentSec     seconds a stopped shield lies before it is put away. Default 1.2
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {

class Registry;

class ThrownShield : public Component {
public:
    float speed = 18.f;
    float spinSpeed = 720.f;
    float radius = 0.35f;
    float hitForce = 8.f;
    std::string ignoreTag = "Player";
    Ref<Object> spinPart;
    Ref<Object> target;
    float homingSpeed = 720.f;
    float spentSec = 1.2f;

    bool flying() const { return flying_; }
    // What stopped it; null while it flies or when nothing did.
    Object* hitObject() const { return hit_.get(); }
    Vec3 flightDirection() const { return direction_; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onStart() override;
    void onUpdate(float dt) override;
    void onFixedUpdate(float dt) override;

private:
    void takeAim();
    void land(Object* hit, const Vec3& at);
    void home(float dt);

    Vec3 direction_{0.f, 0.f, 1.f};
    Ref<Object> ignore_;
    std::vector<RaycastHit> sightHits_;
    Ref<Object> hit_;
    bool flying_ = true;
    double landedAt_ = 0.0;
    bool putAway_ = false;
};

}  // namespace bp
