// What the physics layer tells components about touches, triggers and breaks.
#pragma once

#include <string_view>

#include "platform/core/Math.h"

namespace bp {

class Object;
class Component;

struct Contact {
    Object* other = nullptr;          // the object touched
    Component* otherCollider = nullptr;
    std::string_view otherTag;
    Vec3 point{0.f};                  // world position of the first contact point
    Vec3 normal{0.f, 1.f, 0.f};       // pointing from the other object towards this one
    Vec3 relativeVelocity{0.f};
    float impulse = 0.f;
};

struct TriggerContact {
    Object* other = nullptr;
    Component* otherCollider = nullptr;
    std::string_view otherTag;
};

}  // namespace bp
