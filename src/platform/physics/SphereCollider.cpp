/*
 * Works out a ball collider's world size, one radius serving as all three half extents, and
 * registers its fields.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace bp {

float SphereCollider::scaledRadius() const {
    // Absolute values allow mirrored objects: radius 0.5 at scale (1, -3, 2) gives 1.5.
    const Vec3 s = glm::abs(transform().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

Vec3 SphereCollider::scaledHalfExtents() const { return Vec3(scaledRadius()); }

void SphereCollider::reflect(Registry& registry) {
    auto t = registry.add<SphereCollider>("SphereCollider");
    Collider::reflectShared(t).field("radius", &SphereCollider::radius);
}

}  // namespace bp
