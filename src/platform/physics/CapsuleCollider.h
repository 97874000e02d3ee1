// CapsuleCollider: a cylinder with round ends, the usual body of a character. The
// scene sets radius (metres, 0.5), height (metres end to end, caps included, 2; never
// less than two radii) and direction (the object's axis it lies along: 0 = X, 1 = Y,
// 2 = Z; 1), besides the Collider fields. A flying hero lays it along Z and stands it
// up again by changing direction at run time.
#pragma once

#include "platform/physics/Collider.h"

namespace bp {

class Registry;

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

    Shape shape() const override { return Shape::Capsule; }
    Vec4 shapeParameters() const override { return {radius, height, static_cast<float>(axis()), 0.f}; }
    Vec3 scaledHalfExtents() const override;

    void setDirection(int axis) { direction = axis; }
    // direction brought into 0..2 (anything else counts as Y).
    int axis() const { return direction >= 0 && direction <= 2 ? direction : 1; }
    float scaledRadius() const;
    // End to end, scale applied, at least two radii.
    float scaledHeight() const;

    static void reflect(Registry& registry);
};

}  // namespace bp
