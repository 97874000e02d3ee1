#include "platform/physics/SphereCollider.h"

#include <algorithm>

namespace bp {

float SphereCollider::scaledRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    return std::abs(radius) * std::max({s.x, s.y, s.z});
}

Vec3 SphereCollider::scaledHalfExtents() const { return Vec3(scaledRadius()); }

}  // namespace bp
