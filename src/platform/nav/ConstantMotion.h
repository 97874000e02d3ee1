// ConstantMotion: moves and turns its object at fixed rates in the object's own
// axes, on scaled game time (still at time scale 0; disabling the component stops
// it where it is). The scene sets velocity (m/s along the object's own right, up
// and forward, (0, 0, 0)) and angularVelocity (degrees per second about its own
// pitch, yaw and roll axes, (0, 0, 0)). An object with a kinematic rigid body is
// moved the same way: the body follows its transform.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class ConstantMotion : public Component {
public:
    Vec3 velocity{0.f};
    Vec3 angularVelocity{0.f};

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
};

}  // namespace bp
