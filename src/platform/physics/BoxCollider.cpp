/*
 * Computes the box's scaled half size and registers its fields.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Registry.h"

namespace bp {

// abs keeps mirrored scales positive: size 2 at scale -3 gives 3.
Vec3 BoxCollider::scaledHalfExtents() const { return glm::abs(size * transform().lossyScale()) * 0.5f; }

void BoxCollider::reflect(Registry& registry) {
    auto t = registry.add<BoxCollider>("BoxCollider");
    Collider::reflectShared(t).field("size", &BoxCollider::size);
}

}  // namespace bp
