// BoxCollider: a box around the collider's center. The scene sets size (metres along
// the object's own axes, before its scale, (1, 1, 1)) and the Collider fields.
#pragma once

#include "platform/physics/Collider.h"

namespace bp {

class Registry;

class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& size);

    Shape shape() const override { return Shape::Box; }
    Vec4 shapeParameters() const override { return {size_, 0.f}; }
    Vec3 scaledHalfExtents() const override;

    static void reflect(Registry& registry);

private:
    Vec3 size_{1.f};
};

}  // namespace bp
