// Collider: the base of the shapes that give an object a physical presence. The
// scene sets: isTrigger (bool, false: a volume that reports entries and blocks
// nothing), center (metres in the object's own axes, (0, 0, 0)), dynamicFriction
// (0.6) and staticFriction (0.6) of its material, bounciness (0..1, 0) and walkable
// (bool, false: whether a navigation mesh is baked on top of it; only static
// colliders count).
//
// A collider moves with the nearest rigid body on its object or above it (looked for
// again when the object moves in the tree); with none it is static (it still follows
// its object when game code moves it, from the next physics step on). Shape values (size, radius, height, axis, center, trigger flag,
// the object's scale) may be changed at any time, through the setters or the
// registry's fields (which call them); the world rebuilds the shape before its next
// step or query. The setters are how the world hears of a change: it never goes
// looking through the colliders' fields. Frictions are read every step: a body slower than
// 5 cm/s uses its static friction, a faster one its dynamic friction (a body with
// several colliders uses its first one's material; scenery, which never moves,
// uses its dynamic friction); the two sides of a touch multiply.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class PhysicsWorld;
class RigidBody;
template <class T>
class TypeBuilder;

namespace physics_detail {
struct ColliderSlot;
}

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0.f};
    Vec3 extents{0.f};  // half the size along each world axis
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.f; }
    bool contains(const Vec3& p) const {
        const Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
};

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& center);
    float dynamicFriction() const { return dynamicFriction_; }
    void setDynamicFriction(float friction);
    float staticFriction() const { return staticFriction_; }
    void setStaticFriction(float friction);
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);
    bool walkable() const { return walkable_; }
    void setWalkable(bool walkable) { walkable_ = walkable; }

    // World-space box around the shape, from the object's current transform.
    Bounds bounds() const;
    // The body this collider moves with, or null when it is static.
    RigidBody* attachedRigidBody() const;
    // In the physics world now (live, and not waiting for its first build).
    bool inWorld() const;

    virtual Shape shape() const = 0;
    // The numbers that define the shape before scaling (for rebuild checks).
    virtual Vec4 shapeParameters() const = 0;
    // Half size of the shape along the object's own axes, scale applied.
    virtual Vec3 scaledHalfExtents() const = 0;

    // The fields every shape shares; each shape's reflect() starts with these.
    template <class T>
    static TypeBuilder<T>& reflectShared(TypeBuilder<T>& t) {
        return t.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
            .property("center", &Collider::center, &Collider::setCenter)
            .property("dynamicFriction", &Collider::dynamicFriction, &Collider::setDynamicFriction)
            .property("staticFriction", &Collider::staticFriction, &Collider::setStaticFriction)
            .property("bounciness", &Collider::bounciness, &Collider::setBounciness)
            .property("walkable", &Collider::walkable, &Collider::setWalkable);
    }

protected:
    void onEnable() override;
    void onDisable() override;
    // Every setter of a shape value calls this: the world compares the shape with
    // what it built before its next step or query.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    void materialChanged();

    bool isTrigger_ = false;
    Vec3 center_{0.f};
    float dynamicFriction_ = 0.6f;
    float staticFriction_ = 0.6f;
    float bounciness_ = 0.f;
    bool walkable_ = false;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderSlot* slot_ = nullptr;
};

}  // namespace bp
