/*
 * Links a collider to the physics world and computes its world-space box. Enabling hands it to the
 * world, which sets slot_; from then on the setters pass changes on, and without a slot they just
 * store the value. Disabling or destroying it takes it out again.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"

namespace bp {

Collider::~Collider() {
    if (world_ && slot_) world_->removeCollider(*this);
}

void Collider::onEnable() {
    // With no world yet, world_ stays null and PhysicsWorld::sceneLoaded adds the collider later.
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(const Vec3& center) {
    if (center == center_) return;
    center_ = center;
    shapeChanged();
}

void Collider::setDynamicFriction(float friction) {
    dynamicFriction_ = friction;
    materialChanged();
}

// Nothing to pass on: checkFields reads static friction from a body's first solid collider at each
// step.
void Collider::setStaticFriction(float friction) { staticFriction_ = friction; }

void Collider::setBounciness(float bounciness) {
    bounciness_ = bounciness;
    materialChanged();
}

void Collider::shapeChanged() {
    if (world_ && slot_) world_->colliderReshaped(*this);
}

void Collider::materialChanged() {
    if (world_ && slot_) world_->colliderMaterialChanged(*this);
}

bool Collider::inWorld() const { return slot_ && slot_->built; }

RigidBody* Collider::attachedRigidBody() const {
    // Once built, the world's own choice of body counts, even if the tree has changed since; a
    // null body means static.
    if (slot_ && slot_->built) return slot_->body ? slot_->body->rb : nullptr;
    // Not built yet: the same rule the world will apply.
    for (const Object* o = &object(); o; o = o->parent())
        if (RigidBody* rb = o->getComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    const Quat rot = t.rotation();
    Bounds b;
    b.center = t.position() + rot * (center_ * t.lossyScale());
    const Vec3 h = scaledHalfExtents();
    switch (shape()) {
        case Shape::Sphere:
            b.extents = Vec3(h.x);
            break;
        case Shape::Capsule: {
            // The segment between the two cap centres, grown by the radius.
            const auto& cap = static_cast<const CapsuleCollider&>(*this);
            const float r = cap.scaledRadius();
            Vec3 axis(0.f);
            axis[cap.axis()] = 1.f;
            // An upright capsule of height 2 and radius 0.5 has a half segment of 0.5, so the
            // extents come to (0.5, 1, 0.5).
            const Vec3 seg = glm::abs(rot * axis) * std::max(cap.scaledHeight() * 0.5f - r, 0.f);
            b.extents = seg + Vec3(r);
            break;
        }
        default: {
            const glm::mat3 m = glm::mat3_cast(rot);
            // m[k] is the box's own axis k in world space, so each world extent sums what the
            // three axes reach along it: a half size of 1 turned 45 degrees about Y reaches about
            // 1.41 along X.
            for (int i = 0; i < 3; ++i)
                b.extents[i] = std::abs(m[0][i]) * h.x + std::abs(m[1][i]) * h.y + std::abs(m[2][i]) * h.z;
            break;
        }
    }
    return b;
}

}  // namespace bp
