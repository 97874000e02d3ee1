#include "platform/physics/BoxCollider.h"

namespace bp {

Vec3 BoxCollider::scaledHalfExtents() const { return glm::abs(size * transform().lossyScale()) * 0.5f; }

}  // namespace bp
