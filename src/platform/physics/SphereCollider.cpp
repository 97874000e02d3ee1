/*
 * A ball shape whose world size follows its object's scale; a new radius is reported to the
 * collider base as a shape change.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace bp {

void SphereCollider::setRadius(float radius) {
    if (radius == radius_) return;
    radius_ = radius;
    shapeChanged();
}

float SphereCollider::scaledRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    // Radius -0.5 under scale (1, -3, 2) gives 0.5 * 3 = 1.5.
    return std::abs(radius_) * std::max({s.x, s.y, s.z});
}

Vec3 SphereCollider::scaledHalfExtents() const { return Vec3(scaledRadius()); }

void SphereCollider::reflect(Registry& registry) {
    auto t = registry.add<SphereCollider>("SphereCollider");
    Collider::reflectShared(t).property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

}  // namespace bp
