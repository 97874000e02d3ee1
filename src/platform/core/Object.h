// Object: one node of the scene tree. It has a name, a tag, an active flag, a
// transform (local position, rotation and scale; world values derived through the
// parents) and the components that give it behaviour. Objects are created by the
// scene (load, copy of a template, or Scene::createObject) and destroyed by it at
// the end of a frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Component;
class Scene;
struct DrawnPose;
struct TypeInfo;

class Object;

// Told when an object's world pose or scale changes (see Object::poseStamp): once
// per pose stamp, as the object takes it, so a listener that has copied the pose
// opens a new stamp (Object::openPoseStamp) to hear of the next change; an object
// made since the last stamp was opened holds it already and says nothing until the
// next one. The physics world listens to the objects its colliders and bodies sit
// on, so it looks again only at what moved.
class PoseListener {
public:
    virtual void poseChanged(Object& object) = 0;

protected:
    ~PoseListener() = default;
};

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) { localPosition_ = p; changed(); }
    void setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); changed(); }
    void setLocalScale(const Vec3& s) { localScale_ = s; changed(); }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { localRotation_ = quatFromEuler(degrees); changed(); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    // Moves in world space, or in the object's own axes when `local`.
    void translate(const Vec3& delta, bool local = false);
    // Turns by Euler degrees about the object's own axes, or the world's when not `local`.
    void rotate(const Vec3& degrees, bool local = true);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& worldTarget, const Vec3& up = kUp);

    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;

    // Where the object is drawn in this frame: its world pose, carried along with
    // the drawn pose of the nearest rigid body at or above it (platform/core/
    // DrawnPose.h), so a body's children are drawn relative to the body's drawn
    // pose. Without a body it is the world pose. For drawing and for what places
    // drawn things (the follow camera); game logic reads position() and rotation().
    Mat4 drawnWorldMatrix() const;
    Vec3 drawnPosition() const;
    Quat drawnRotation() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

private:
    // The rigid motion from the simulated to the drawn world that the nearest body
    // at or above this object asks for; false when there is none to apply.
    bool drawnCorrection(Vec3& fromPosition, Quat& turn, Vec3& toPosition) const;
    inline void changed();

    Object& owner_;
    Vec3 localPosition_{0.f};
    Quat localRotation_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
};

class Object final : public Tracked {
public:
    ~Object() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    std::uint32_t id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Takes effect at once: creation, enable and disable steps run inside this call.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object* child(std::string_view name) const;
    // "A/B/C" from this object down, by names.
    Object* findPath(std::string_view path) const;
    // Moves under a new parent (nullptr: a root of the scene), keeping the world
    // position and rotation when `keepWorld`.
    void setParent(Object* newParent, bool keepWorld = true);
    bool isDescendantOf(const Object& other) const;
    // Takes a detached object (Scene::newDetachedObject) as the last child.
    Object& addChild(std::unique_ptr<Object> child);

    Scene& scene() const { return *scene_; }
    bool destroyRequested() const { return destroyRequested_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Adds a component at run time; its creation step runs at once when the object
    // is active in the hierarchy.
    template <class T>
    T& addComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        attach(std::move(c), nullptr);
        return ref;
    }
    Component& addComponent(const TypeInfo& type);

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object, then its parents.
    template <class T>
    T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // This object, then its children depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !templateMode()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !templateMode()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    Component* getComponent(const TypeInfo& type) const;

    // The physics world hands a body's object the pose it is drawn at (null: drawn
    // where it is); the pose must outlive the hand-over or be taken back first.
    void setDrawnPose(const DrawnPose* pose) { drawnPose_ = pose; }
    const DrawnPose* drawnPose() const { return drawnPose_; }

    // Pose stamps, so systems that copy world poses (the physics world's scenery)
    // look again only at what moved instead of recomputing every pose. An object's
    // stamp is the pose clock's value when its world pose or scale last changed, by
    // its own transform, an ancestor's or a move in the tree; never older than its
    // parent's. A system opens a new stamp when it copies poses and next time looks
    // only at objects whose stamp is at least that one.
    std::uint64_t poseStamp() const { return poseStamp_; }
    static std::uint64_t openPoseStamp() { return poseClock_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // One listener an object (null: none); it must be taken back before it goes.
    void setPoseListener(PoseListener* listener) { poseListener_ = listener; }
    PoseListener* poseListener() const { return poseListener_; }

private:
    friend class Scene;
    friend class Transform;
    explicit Object(Scene& scene, std::uint32_t id) : scene_(&scene), id_(id) {}
    void attach(std::unique_ptr<Component> c, const TypeInfo* type);
    bool templateMode() const { return !attached_; }

    Scene* scene_;
    std::uint32_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool attached_ = false;          // part of the live scene (not a template or a scene still being built)
    bool destroyRequested_ = false;
    bool removed_ = false;           // destroyed; leaves its list at the end of the destruction pass
    bool persistent_ = false;        // survives scene loads (roots only)
    // Stamps the object and everything beneath it with the clock's value now; an
    // object already holding it has its whole subtree stamped.
    void stampPose();
    static inline std::atomic<std::uint64_t> poseClock_{1};

    Object* parent_ = nullptr;
    std::uint64_t poseStamp_ = poseClock_.load(std::memory_order_relaxed);
    const DrawnPose* drawnPose_ = nullptr;
    PoseListener* poseListener_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
};

inline void Transform::changed() {
    if (owner_.poseStamp_ != Object::poseClock_.load(std::memory_order_relaxed)) owner_.stampPose();
}

}  // namespace bp
