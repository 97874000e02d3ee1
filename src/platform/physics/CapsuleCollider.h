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
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    void setDirection(int axis);

    Shape shape() const override { return Shape::Capsule; }
    Vec4 shapeParameters() const override { return {radius_, height_, static_cast<float>(axis()), 0.f}; }
    Vec3 scaledHalfExtents() const override;

    // direction brought into 0..2 (anything else counts as Y).
    int axis() const { return direction_ >= 0 && direction_ <= 2 ? direction_ : 1; }
    float scaledRadius() const;
    // End to end, scale applied, at least two radii.
    float scaledHeight() const;

    static void reflect(Registry& registry);

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace bp
