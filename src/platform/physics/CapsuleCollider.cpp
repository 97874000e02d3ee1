/*
 * Holds a capsule's radius, height and direction, reports changed values through shapeChanged, and
 * derives the scaled sizes that bounds and shape building use.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace bp {

void CapsuleCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height == height_) return;
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

float CapsuleCollider::scaledRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    const int a = axis();
    // The two axes across the capsule: for Y (1) these are 2 and 0, so scale (2, 5, 3) takes 3 and
    // radius 0.5 becomes 1.5.
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    return std::abs(radius_) * across;
}

float CapsuleCollider::scaledHeight() const {
    const float along = std::abs(height_ * transform().lossyScale()[axis()]);
    // The floor keeps the caps from crossing: a scaled height of 1 with radius 1 gives 2, a ball.
    return std::max(along, 2.f * scaledRadius());
}

Vec3 CapsuleCollider::scaledHalfExtents() const {
    Vec3 h(scaledRadius());
    h[axis()] = scaledHeight() * 0.5f;
    return h;
}

void CapsuleCollider::reflect(Registry& registry) {
    auto t = registry.add<CapsuleCollider>("CapsuleCollider");
    Collider::reflectShared(t)
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection)
        .op("setDirection", &CapsuleCollider::setDirection);
}

}  // namespace bp
