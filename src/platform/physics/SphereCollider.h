// SphereCollider: a ball around the collider's center. The scene sets radius
// (metres, 0.5; scaled by the largest axis of the object's scale) and the Collider
// fields.
#pragma once

#include "platform/physics/Collider.h"

namespace bp {

class Registry;

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);

    Shape shape() const override { return Shape::Sphere; }
    Vec4 shapeParameters() const override { return {radius_, 0.f, 0.f, 0.f}; }
    Vec3 scaledHalfExtents() const override;

    static void reflect(Registry& registry);
    float scaledRadius() const;

private:
    float radius_ = 0.5f;
};

}  // namespace bp
