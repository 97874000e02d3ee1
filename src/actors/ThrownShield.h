// ThrownShield: the shield the hero throws. It flies straight on along the forward
// direction it had when it was copied, spinning its disc, and sweeps its path ahead
// every physics step; the first solid collider in the way (never the thrower, nor a
// trigger) takes a push and stops it, and the shield drops as a loose dynamic body.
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
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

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

    bool flying() const { return flying_; }
    // What stopped it; null while it flies or when nothing did.
    Object* hitObject() const { return hit_.get(); }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onFixedUpdate(float dt) override;

private:
    void land(Object* hit, const Vec3& at);

    Vec3 direction_{0.f, 0.f, 1.f};
    Ref<Object> ignore_;
    Ref<Object> hit_;
    bool flying_ = true;
};

}  // namespace bp
