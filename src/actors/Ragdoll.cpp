#include "actors/Ragdoll.h"

#include <algorithm>
#include <array>

#include "actors/MuzzleFire.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Rig.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"

namespace bp {

namespace {

// The parts that become bodies; the hand, the cape and prop parts ride on them.
constexpr std::array<RigPart, 11> kBodyParts{
    RigPart::Hips,         RigPart::Spine,        RigPart::Head,          RigPart::LeftUpperArm,
    RigPart::LeftLowerArm, RigPart::RightUpperArm, RigPart::RightLowerArm, RigPart::LeftUpperLeg,
    RigPart::LeftLowerLeg, RigPart::RightUpperLeg, RigPart::RightLowerLeg};

// A part of a limb thinner than this would make a body the solver cannot keep still.
constexpr float kMinBoxSide = 0.06f;
// Boxes a little smaller than the shapes, so neighbours that are not joined (the two
// thighs) do not start out pressed into each other.
constexpr float kBoxShrink = 0.9f;
constexpr float kMinPartMassKg = 0.5f;

// Half size of each built-in mesh (PrimitiveMesh.h) before scaling.
Vec3 meshHalfExtents(PrimitiveKind k) {
    switch (k) {
        case PrimitiveKind::Capsule:
        case PrimitiveKind::Cylinder: return {0.5f, 1.f, 0.5f};
        case PrimitiveKind::Plane: return {5.f, 0.f, 5.f};
        case PrimitiveKind::Quad: return {0.5f, 0.5f, 0.f};
        default: return {0.5f, 0.5f, 0.5f};
    }
}

// Depth first, active objects only, and not into another character's rig (someone carried).
Object* findNamed(Object& o, std::string_view name) {
    for (const auto& child : o.children()) {
        Object& c = *child;
        if (!c.activeInHierarchy() || c.getComponent<Animator>()) continue;
        if (c.name() == name) return &c;
        if (Object* deeper = findNamed(c, name)) return deeper;
    }
    return nullptr;
}

bool underAny(const Object& o, const std::vector<Object*>& roots) {
    for (const Object* p = &o; p; p = p->parent())
        if (std::find(roots.begin(), roots.end(), p) != roots.end()) return true;
    return false;
}

}  // namespace

void Ragdoll::findParts() {
    parts_.clear();
    std::vector<Object*> found;
    for (RigPart rp : kBodyParts) {
        Object* o = findNamed(object(), rigPartName(rp));
        if (!o) continue;
        found.push_back(o);
        Part p;
        p.object = o;
        parts_.push_back(p);
    }
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        Object* o = found[i];
        for (Object* a = o->parent(); a && a != &object(); a = a->parent()) {
            auto it = std::find(found.begin(), found.end(), a);
            if (it != found.end()) {
                parts_[i].parent = static_cast<int>(it - found.begin());
                break;
            }
        }
        // The box round the part's own visible shapes: its direct children with a mesh.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& child : o->children()) {
            Object& c = *child;
            MeshRenderer* mesh = c.getComponent<MeshRenderer>();
            if (!mesh || std::find(found.begin(), found.end(), &c) != found.end()) continue;
            const Vec3 h = meshHalfExtents(mesh->mesh) * c.transform().localScale();
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 s((corner & 1) ? 1.f : -1.f, (corner & 2) ? 1.f : -1.f, (corner & 4) ? 1.f : -1.f);
                const Vec3 p = c.transform().localPosition() + c.transform().localRotation() * (h * s);
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        if (lo.x <= hi.x) {
            parts_[i].boxCenter = (lo + hi) * 0.5f;
            parts_[i].boxSize = glm::max((hi - lo) * kBoxShrink, Vec3(kMinBoxSide));
        } else {
            parts_[i].boxSize = Vec3(kMinBoxSide * 2.f);
        }
    }
}

void Ragdoll::ActivateRagdoll() {
    if (phase_ != Phase::Standing || !isActiveAndEnabled()) return;
    findParts();
    if (parts_.empty()) return;
    for (Part& p : parts_) p.localBefore = transform().inverseTransformPoint(p.object->transform().position());
    sampledAt_ = scene().now();
    phase_ = Phase::Sampling;
}

void Ragdoll::onLateUpdate(float) {
    // The animation runs after this step, so the next frame's look shows what it did.
    if (phase_ == Phase::Sampling && scene().now() > sampledAt_) handOver();
}

Vec3 Ragdoll::carriedVelocity() const {
    if (NavAgent* agent = getComponent<NavAgent>(); agent && agent->isActiveAndEnabled() && agent->isOnNavMesh())
        return agent->velocity();
    if (RigidBody* body = getComponent<RigidBody>(); body && body->isActiveAndEnabled()) return body->velocity();
    return Vec3(0.f);
}

void Ragdoll::handOver() {
    const float elapsed = static_cast<float>(scene().now() - sampledAt_);
    const Vec3 carried = carriedVelocity();
    std::vector<Vec3> velocity(parts_.size());
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // Where the part would be had only the character's root moved since the sample.
        const Vec3 rootOnly = transform().transformPoint(parts_[i].localBefore);
        velocity[i] = carried + (parts_[i].object->transform().position() - rootOnly) / elapsed;
    }

    if (Animator* anim = getComponent<Animator>()) anim->setEnabled(false);
    if (NavAgent* agent = getComponent<NavAgent>()) agent->setEnabled(false);
    // Someone lying in the road shoots no more (a gun aimed from where he stood would).
    std::vector<MuzzleFire*> guns;
    object().getComponentsInChildren(guns);
    for (MuzzleFire* gun : guns) gun->setEnabled(false);

    std::vector<Object*> partObjects;
    for (const Part& p : parts_) partObjects.push_back(p.object.get());
    // The standing body's own shapes would wedge the limbs apart; what the limbs
    // carry (a weapon, a fist's volume) rides on their bodies.
    std::vector<Collider*> colliders;
    object().getComponentsInChildren(colliders);
    for (Collider* c : colliders)
        if (!c->isTrigger() && !underAny(c->object(), partObjects)) c->setEnabled(false);
    // A held thing with a kinematic body of its own (a swinging bat) would follow the
    // loose arm as a wall the arm cannot push; without it, it rides on the arm's body.
    std::vector<RigidBody*> held;
    object().getComponentsInChildren(held);
    for (RigidBody* b : held)
        if (underAny(b->object(), partObjects)) b->setEnabled(false);

    holder_ = &scene().createObject(object().name() + " ragdoll");
    for (Object* o : partObjects) o->setParent(holder_.get(), true);

    float volume = 0.f;
    for (const Part& p : parts_) volume += p.boxSize.x * p.boxSize.y * p.boxSize.z;
    std::vector<RigidBody*> bodies;
    for (const Part& p : parts_) {
        Object& o = *p.object;
        BoxCollider& box = o.addComponent<BoxCollider>();
        box.setCenter(p.boxCenter);
        box.setSize(p.boxSize);
        RigidBody& body = o.addComponent<RigidBody>();
        const float share = volume > 0.f ? p.boxSize.x * p.boxSize.y * p.boxSize.z / volume : 1.f;
        body.mass = std::max(kMinPartMassKg, totalMass * share);
        body.drag = drag;
        body.angularDrag = angularDrag;
        bodies.push_back(&body);
    }
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].parent < 0) continue;
        Joint& joint = parts_[i].object->addComponent<Joint>();
        joint.kind = JointKind::Ball;
        joint.connectedBody = bodies[static_cast<std::size_t>(parts_[i].parent)];
    }
    for (std::size_t i = 0; i < parts_.size(); ++i) bodies[i]->setVelocity(velocity[i]);
    phase_ = Phase::Loose;
}

void Ragdoll::gatherParts() {
    if (phase_ == Phase::Sampling) phase_ = Phase::Gathered;
    if (phase_ != Phase::Loose) return;
    for (const Part& p : parts_) {
        Object* o = p.object.get();
        if (!o) continue;
        if (Joint* j = o->getComponent<Joint>()) j->setEnabled(false);
        if (RigidBody* b = o->getComponent<RigidBody>()) b->setEnabled(false);
        if (BoxCollider* c = o->getComponent<BoxCollider>()) c->setEnabled(false);
    }
    for (const Part& p : parts_)
        if (Object* o = p.object.get()) o->setParent(&object(), true);
    if (Object* h = holder_.get()) scene().destroy(*h);
    holder_ = nullptr;
    phase_ = Phase::Gathered;
}

void Ragdoll::onEnable() {
    if (Object* h = holder_.get()) h->setActive(true);
}

void Ragdoll::onDisable() {
    if (Object* h = holder_.get()) h->setActive(false);
}

void Ragdoll::onDestroy() {
    if (Object* h = holder_.get()) scene().destroy(*h);
}

void Ragdoll::reflect(Registry& registry) {
    using R = Ragdoll;
    registry.add<R>("Ragdoll")
        .field("totalMass", &R::totalMass)
        .field("drag", &R::drag)
        .field("angularDrag", &R::angularDrag)
        .op("ActivateRagdoll", &R::ActivateRagdoll)
        .op("gatherParts", &R::gatherParts)
        .op("isLoose", &R::isLoose)
        .op("isActivated", &R::isActivated);
}

}  // namespace bp
