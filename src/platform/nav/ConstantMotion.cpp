#include "platform/nav/ConstantMotion.h"

#include "platform/core/Registry.h"

namespace bp {

void ConstantMotion::onUpdate(float dt) {
    if (dt <= 0.f) return;
    // Move first, then turn: a car driving forward while it steers traces the arc
    // the rates describe, in the axes it had at the start of the frame.
    Transform& t = transform();
    t.translate(velocity * dt, true);
    t.rotate(angularVelocity * dt, true);
}

void ConstantMotion::reflect(Registry& registry) {
    registry.add<ConstantMotion>("ConstantMotion")
        .field("velocity", &ConstantMotion::velocity)
        .field("angularVelocity", &ConstantMotion::angularVelocity);
}

}  // namespace bp
