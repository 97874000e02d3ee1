/*
 * Derives world poses from local ones and keeps the tree, its components and the pose stamps in
 * step. World values are worked out through the parents on every call, with no cache, so the world
 * setters convert into the parent's space and store only local values. Drawn poses are world poses
 * carried along by a correction from the nearest object, at or above, that holds a DrawnPose. When
 * an object joins a parent, it is linked first, then stamped, and only then does the scene update
 * its attachment and activation.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Component.h"
#include "platform/core/DrawnPose.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace bp {

// --- Transform ----------------------------------------------------------------

Mat4 Transform::localMatrix() const {
    // Scale acts first, then rotation, then translation. With scale 2, yaw 90 and position (5, 0,
    // 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (5, 0, -2).
    Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::worldMatrix() const {
    const Mat4 local = localMatrix();
    return owner_.parent_ ? owner_.parent_->transform_.worldMatrix() * local : local;
}

Vec3 Transform::position() const {
    return owner_.parent_ ? owner_.parent_->transform_.transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return owner_.parent_ ? owner_.parent_->transform_.rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so it is inexact for a turned child under an
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    return owner_.parent_ ? owner_.parent_->transform_.lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& world) {
    localPosition_ = owner_.parent_ ? owner_.parent_->transform_.inverseTransformPoint(world) : world;
    changed();
}

void Transform::setRotation(const Quat& world) {
    // Normalizing keeps rounding errors from building up over repeated turns.
    localRotation_ = glm::normalize(owner_.parent_ ? glm::inverse(owner_.parent_->transform_.rotation()) * world : world);
    changed();
}

void Transform::translate(const Vec3& delta, bool local) {
    setPosition(position() + (local ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& degrees, bool local) {
    const Quat q = quatFromEuler(degrees);
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left turns about the world's.
    if (local) setLocalRotation(localRotation_ * q);
    else setRotation(q * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const float len = glm::length(axis);
    if (len < 1e-9f) return;
    const Quat q = glm::angleAxis(glm::radians(degrees), axis / len);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& up) {
    const Vec3 d = worldTarget - position();
    // A target at the object's own position gives no direction. Without this test lookRotation
    // would return the identity and the object would lose its rotation.
    if (glm::length(d) > 1e-6f) setRotation(lookRotation(d, up));
}

bool Transform::drawnCorrection(Vec3& fromPosition, Quat& turn, Vec3& toPosition) const {
    const Object* o = &owner_;
    while (o && !o->drawnPose_) o = o->parent_;
    if (!o) return false;
    const DrawnPose& d = *o->drawnPose_;
    const Transform& body = o->transform_;
    fromPosition = body.position();
    const Quat fromRotation = body.rotation();
    // The drawn position counts only while the body still stands where the step left it. If
    // something has moved it since, it is drawn at its real position; rotation is judged
    // separately in the same way.
    toPosition = fromPosition == d.stepPosition ? d.position : fromPosition;
    const Quat toRotation = fromRotation == d.stepRotation ? d.rotation : fromRotation;
    if (toPosition == fromPosition && toRotation == fromRotation) return false;
    turn = toRotation * glm::inverse(fromRotation);
    return true;
}

Mat4 Transform::drawnWorldMatrix() const {
    Vec3 from, to;
    Quat turn;
    if (!drawnCorrection(from, turn, to)) return worldMatrix();
    // Read from the right: bring the body's position to the origin, turn, then move to where the
    // body is drawn.
    const Mat4 correction = glm::translate(Mat4(1.f), to) * glm::mat4_cast(turn) * glm::translate(Mat4(1.f), -from);
    return correction * worldMatrix();
}

Vec3 Transform::drawnPosition() const {
    Vec3 from, to;
    Quat turn;
    if (!drawnCorrection(from, turn, to)) return position();
    // For a body at (10, 0, 0) drawn at (9.5, 0, 0) without a turn, a child at (12, 0, 0) is drawn
    // at (11.5, 0, 0).
    return to + turn * (position() - from);
}

Quat Transform::drawnRotation() const {
    Vec3 from, to;
    Quat turn;
    if (!drawnCorrection(from, turn, to)) return rotation();
    return glm::normalize(turn * rotation());
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1.f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const { return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.f)); }

// --- Object -------------------------------------------------------------------

Object::~Object() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    // Left to the implicit member order, transform_ would be destroyed first and the components
    // before the children.
    components_.clear();
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A detached object only records the flag; activation is applied once it joins the live tree.
    // A root counts as having an active parent.
    if (attached_) scene_->applyActivation(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

Object* Object::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Object* Object::findPath(std::string_view path) const {
    const Object* o = this;
    while (!path.empty() && o) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "A//B" finds the same object as "A/B", and an empty path
        // returns this object.
        if (!part.empty()) o = o->child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Object*>(o);
}

void Object::stampPose() {
    const std::uint64_t now = poseClock_.load(std::memory_order_relaxed);
    // The listener hears of a stamp once, but the children are still visited when the object
    // already held it.
    const bool news = poseStamp_ != now;
    poseStamp_ = now;
    if (news && poseListener_) poseListener_->poseChanged(*this);
    for (const auto& c : children_)
        if (c->poseStamp_ != now) c->stampPose();
}

bool Object::isDescendantOf(const Object& other) const {
    for (const Object* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

void Object::setParent(Object* newParent, bool keepWorld) {
    // Moving under itself or a descendant would close a loop in the tree, so such a call does
    // nothing.
    if (newParent == parent_ || newParent == this || (newParent && newParent->isDescendantOf(*this))) return;
    // Read before detaching, while the old parents still define the world pose.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    // Holds ownership while the object is in neither the old list nor the new one.
    std::unique_ptr<Object> self = scene_->detach(*this);
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(std::move(self));
    else scene_->roots_.push_back(std::move(self));
    if (keepWorld) transform_.setPositionAndRotation(worldPos, worldRot);
    // Needed even without keepWorld: no setter runs then, yet the new parent changes the world
    // pose.
    stampPose();
    const bool attachedNow = newParent ? newParent->attached_ : true;
    if (attachedNow != attached_) scene_->markAttached(*this, attachedNow);
    // Runs even when attachment stays the same, because the new parent may differ in being active.
    if (attached_) scene_->applyActivation(*this, newParent ? newParent->activeInHierarchy_ : true);
}

Object& Object::addChild(std::unique_ptr<Object> child) {
    Object& ref = *child;
    ref.parent_ = this;
    children_.push_back(std::move(child));
    // The child's local values are kept and now count from this object, so its world pose may have
    // changed.
    ref.stampPose();
    if (attached_) {
        scene_->markAttached(ref, true);
        scene_->applyActivation(ref, activeInHierarchy_);
    }
    return ref;
}

Component& Object::addComponent(const TypeInfo& type) {
    auto c = type.create();
    Component& ref = *c;
    attach(std::move(c), &type);
    return ref;
}

void Object::attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    const Component& component = *c;
    // Without a given type, typeid on the reference finds the component's dynamic class, which is
    // looked up in the registry.
    c->type_ = type ? type : scene_->engine().registry().find(std::type_index(typeid(component)));
    components_.push_back(std::move(c));
    // Comes last, so the scene sees a component that already has its object, its type and its
    // place in the list.
    scene_->componentAttached(*components_.back());
}

Component* Object::getComponent(const TypeInfo& type) const {
    // The first match in the order of adding wins.
    for (const auto& c : components_)
        if (type.isA(c.get())) return c.get();
    return nullptr;
}

}  // namespace bp
