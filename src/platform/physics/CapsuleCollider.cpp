/*
 * Derives the capsule's scaled radius, height and half extents, all measured relative to axis(),
 * so a change of direction takes effect on the next call.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace bp {

float CapsuleCollider::scaledRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    const int a = axis();
    // The round section cannot stretch unevenly, so the larger cross scale wins: radius 0.5 with
    // scales 1 and 3 gives 1.5.
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    return std::abs(radius) * across;
}

float CapsuleCollider::scaledHeight() const {
    const float along = std::abs(height * transform().lossyScale()[axis()]);
    // At two radii the capsule is a sphere.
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
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .op("setDirection", &CapsuleCollider::setDirection);
}

}  // namespace bp
