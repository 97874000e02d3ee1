/*
 * Turns one finger's press, drags and release into a stick value and runs the bindings at either
 * end. Drags count only between press and release, and both ends leave the value at zero.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

void Joystick::press() {
    if (held_) return;
    held_ = true;
    value_ = Vec2(0.f);
    Log& log = engine().log();
    // Walked by index with the size read anew, so a binding may add to the list.
    for (std::size_t i = 0; i < onDown.size(); ++i) callBinding(onDown[i], log);
}

void Joystick::drag(Vec2 offset) {
    if (!held_) return;
    const float range = handleRange > 0.f ? handleRange : 1.f;
    Vec2 v = offset / range;
    const float m = glm::length(v);
    // With handleRange 0.5, an offset of (0.6, 0.8) becomes (1.2, 1.6), length 2, and is cut back
    // to (0.6, 0.8).
    if (m > 1.f) v /= m;
    value_ = glm::length(v) < deadZone ? Vec2(0.f) : v;
}

void Joystick::release() {
    // Disabling also calls this, so onUp runs only if the stick was held.
    if (!held_) return;
    held_ = false;
    value_ = Vec2(0.f);
    Log& log = engine().log();
    for (std::size_t i = 0; i < onUp.size(); ++i) callBinding(onUp[i], log);
}

void Joystick::reflect(Registry& registry) {
    registry.add<Joystick>("Joystick")
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis)
        .field("handleRange", &Joystick::handleRange)
        .field("deadZone", &Joystick::deadZone)
        .field("knobSize", &Joystick::knobSize)
        .field("baseColor", &Joystick::baseColor)
        .field("knobColor", &Joystick::knobColor)
        .field("onDown", &Joystick::onDown)
        .field("onUp", &Joystick::onUp);
}

}  // namespace bp
