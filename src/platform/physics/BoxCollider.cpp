/*
 * Stores the box's size, reports a real change to the world and works out the scaled half size.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Registry.h"

namespace bp {

void BoxCollider::setSize(const Vec3& size) {
    if (size == size_) return;
    size_ = size;
    shapeChanged();
}

// The abs keeps mirrored scales positive: 2 at scale -3 gives 3.
Vec3 BoxCollider::scaledHalfExtents() const { return glm::abs(size_ * transform().lossyScale()) * 0.5f; }

void BoxCollider::reflect(Registry& registry) {
    auto t = registry.add<BoxCollider>("BoxCollider");
    Collider::reflectShared(t).property("size", &BoxCollider::size, &BoxCollider::setSize);
}

}  // namespace bp
