// PhysicsWorld on Bullet.
//
//   helpers          shapes, poses, the pair filter
//   structure        slots coming and going, lazy building, watched objects
//   what changed     moves and setter writes heard of, checked before steps and queries
//   stepping         fields, poses, the step (or none), write-back, touches, joints, particles
//   notifications    deliverPhysicsEvents
//   queries          raycast, raycastAll, sphereCast, overlapSphere
//   engine system    scene settings, counts
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ParticleSegments.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/VehicleController.h"

namespace bp {

using namespace physics_detail;

// --- helpers ---------------------------------------------------------------------------

namespace {

// Where a collider's shape sits in the world: its object's pose, moved by the
// scaled center.
void shapePose(const Collider& c, Vec3& pos, Quat& rot) {
    const Transform& t = c.transform();
    rot = t.rotation();
    pos = t.position() + rot * (c.center() * t.lossyScale());
}

// The scale is baked into the new shape's dimensions, so a change of scale needs a new shape, not
// just a new pose. Every dimension that could reach zero is held at 1e-3 or more, which keeps a
// flattened collider from giving Bullet a degenerate shape.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
    switch (c.shape()) {
        case Collider::Shape::Box:
            return std::make_unique<btBoxShape>(toBt(glm::max(c.scaledHalfExtents(), Vec3(1e-3f))));
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(std::max(static_cast<const SphereCollider&>(c).scaledRadius(), 1e-3f));
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            const float r = std::max(cap.scaledRadius(), 1e-3f);
            // Bullet's capsule height is only the straight part between the two end balls. Height
            // 2 with radius 0.5 leaves 1; height 0.8 with radius 0.5 would leave -0.2, so it is
            // held at 0 and the capsule becomes a ball.
            const float cyl = std::max(cap.scaledHeight() - 2.f * r, 0.f);
            switch (cap.axis()) {
                case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
                case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
                default: return std::make_unique<btCapsuleShape>(r, cyl);
            }
        }
    }
    // Reached only for a kind outside the three cases above, so callers can count on a shape and
    // never get null.
    return std::make_unique<btSphereShape>(0.5f);
}

// Bullet damps by (1 - d)^dt; the scene's drag is "per second" in the sense
// v *= 1 - drag * dt per fixed step, which is what players tune against.
float dampingFor(float drag) {
    // Were the fixed step 0.02 s, drag 1 would give keep = 0.98 and a damping of 1 - 0.98^50,
    // about 0.636; Bullet then multiplies the speed by 0.364^0.02 = 0.98 each step. Zero or
    // negative drag means no damping, and a drag of one over the step or more gives 1, which stops
    // the body within a step.
    if (drag <= 0.f) return 0.f;
    const float keep = std::max(0.f, 1.f - drag * Clock::kFixedStepSec);
    return std::clamp(1.f - std::pow(keep, 1.f / Clock::kFixedStepSec), 0.f, 1.f);
}

// What the pair filter needs to know about one of the two objects. The default, with known false,
// stands for a null object or one whose user index is neither the collider nor the body role.
struct Side {
    BodySlot* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    bool known = false;
};

// Reads the role from the user index before casting the user pointer, since that pointer is a
// ColliderSlot for one role and a BodySlot for the other. It uses builtTrigger rather than the
// component's isTrigger, because the former describes the object as Bullet holds it now.
Side sideOf(const btCollisionObject* o) {
    Side s;
    if (!o) return s;
    if (o->getUserIndex() == kRoleCollider) {
        auto* c = static_cast<ColliderSlot*>(o->getUserPointer());
        s.body = c->body;
        s.trigger = c->builtTrigger;
        s.dynamic = c->body && !c->body->kinematic && !c->builtTrigger;
        s.known = true;
    } else if (o->getUserIndex() == kRoleBody) {
        s.body = static_cast<BodySlot*>(o->getUserPointer());
        s.dynamic = !s.body->kinematic;
        s.known = true;
    }
    return s;
}

// A fingerprint of an object's chain of parents: when it changes the object was
// moved in the tree and its collider may belong to another body now.
std::uint64_t lineageOf(const Object& o) {
    // Mixes in each parent's address from the nearest upwards, so a swap of two ancestors changes
    // the result as well. An object without a parent returns the starting value unchanged. Only
    // equality with an earlier result means anything.
    std::uint64_t h = 1469598103934665603ull;
    for (const Object* p = o.parent(); p; p = p->parent())
        h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))) * 1099511628211ull;
    return h;
}

// The root counts as being under itself; a null root contains nothing.
bool underOrAt(const Object& o, const Object* root) { return root && (&o == root || o.isDescendantOf(*root)); }

}  // namespace

// Two parts of one body never pair, so a body does not touch the trigger it carries. A trigger
// pairs when at least one side has a body, which leaves out a trigger zone against scenery. Solids
// pair when one of them is dynamic, so kinematic against static is dropped. Bullet asks when boxes
// begin to overlap, hence a body that changes kind has to leave the world and enter it again.
bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Side a = sideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Side b = sideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a.known || !b.known) return true;
    if (a.body && a.body == b.body) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

// Casts a wheel's suspension ray for Bullet's vehicle. The chassis, triggers and objects without
// contact response are passed over, so a wheel can stand neither on its own car nor on a trigger
// zone. Null means the wheel is in the air, and the result is then left untouched.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* chassis;
        Closest(const btVector3& f, const btVector3& t, const btCollisionObject* c) : ClosestRayResultCallback(f, t), chassis(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == chassis || !o->hasContactResponse()) return false;
            const Side s = sideOf(o);
            if (s.known && s.trigger) return false;
            return true;
        }
    };
    Closest cb(from, to, chassis);
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    // The upcast gives null for a plain collision object, which is how scenery without a RigidBody
    // is held here.
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
    // The fraction runs from 0 at the start of the ray to 1 at its end; the vehicle multiplies it
    // by the ray length to get the distance to the ground.
    result.m_distFraction = cb.m_closestHitFraction;
    // The vehicle pushes against what it stands on; a plain static object stands for
    // the fixed world.
    return body ? const_cast<btRigidBody*>(body) : &btTypedConstraint::getFixedBody();
}

// --- structure ---------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(toBt(gravity));
    // Static scenery is refreshed only when it moves (see syncPoses).
    world.setForceUpdateAllAabbs(false);
    triggerBallBox.solid = config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    triggerBoxBall.solid = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &triggerBallBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &triggerBoxBall);
    worldAnchor.setUserIndex(kRoleNone);
}

PhysicsWorld::Impl::~Impl() {
    // Vehicles and joints refer to Bullet bodies, so they go first; bodies and the colliders' own
    // objects follow. All of them are out of the Bullet world before the slots that own them are
    // freed.
    for (auto& v : vehicles) detachVehicle(*v);
    for (auto& j : joints) detachJoint(*j);
    for (auto& b : bodies) removeBodyFromWorld(*b);
    for (auto& c : colliders) removeOwn(*c);
}

// Searches from the collider's own object upwards and takes the nearest RigidBody that has a slot
// in this world. A RigidBody without a slot is passed over, so its colliders fall to a body
// further up, or to none, which makes them scenery.
PhysicsWorld::Impl::BodySlot* PhysicsWorld::Impl::homeBodyOf(const Collider& c) const {
    for (const Object* o = &c.object(); o; o = o->parent()) {
        if (RigidBody* rb = o->getComponent<RigidBody>(); rb && rb->slot_) return rb->slot_;
    }
    return nullptr;
}

// Whether the collider's shape values are still those it was built from: a setter
// may have put a value back before the world came to look.
static bool asBuilt(const ColliderSlot& s) {
    const Collider& c = *s.collider;
    return c.isTrigger() == s.builtTrigger && c.center() == s.builtCenter && c.shapeParameters() == s.builtParams;
}

void PhysicsWorld::Impl::removeOwn(ColliderSlot& c) {
    if (c.own && c.ownInWorld) {
        // Bodies asleep on it would otherwise hang in the air.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* other =
                m->getBody0() == c.own.get() ? m->getBody1() : m->getBody1() == c.own.get() ? m->getBody0() : nullptr;
            if (other) world.wake(const_cast<btCollisionObject*>(other));
        }
        world.removeCollisionObject(c.own.get());
        worldTouched = true;
    }
    c.ownInWorld = false;
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodySlot& b) {
    if (b.body && b.inWorld) {
        world.removeRigidBody(b.body.get());
        worldTouched = true;
    }
    b.inWorld = false;
}

void PhysicsWorld::Impl::addBodyToWorld(BodySlot& b) {
    if (!b.body || b.inWorld) return;
    world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    worldTouched = true;
}

// Takes the body's compound away before one of its child shapes is replaced, so
// Bullet never holds a shape that is gone.
static void releaseShape(PhysicsWorld::Impl& im, BodySlot& b) {
    // The order matters: the body leaves the world, then points at the empty shape, and only then
    // is the compound freed. The body stays out of the world until rebuildBody, reached through
    // flush, gives it a new compound and adds it again.
    im.removeBodyFromWorld(b);
    if (b.body) b.body->setCollisionShape(&im.emptyShape);
    b.compound.reset();
    b.shapeDirty = true;
    im.dirty = true;
}

static void unlist(std::vector<ColliderSlot*>& list, ColliderSlot* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

// Keeps the list sorted by id, so the order does not depend on which collider was rebuilt last.
// The position in solids is also the child index in the compound, and the first entry supplies the
// body's friction and bounciness.
static void listInOrder(std::vector<ColliderSlot*>& list, ColliderSlot* c) {
    auto at = std::lower_bound(list.begin(), list.end(), c, [](ColliderSlot* x, ColliderSlot* y) { return x->id < y->id; });
    list.insert(at, c);
}

void PhysicsWorld::Impl::waitForBuild(ColliderSlot& c) {
    c.built = false;
    dirty = true;
    if (c.waitsForBuild) return;
    c.waitsForBuild = true;
    waitingBuild.push_back(&c);
}

void PhysicsWorld::Impl::waitForHome(ColliderSlot& c) {
    dirty = true;
    if (c.waitsForHome) return;
    c.waitsForHome = true;
    waitingHome.push_back(&c);
}

// Looks for the collider's body again; one that moves to another body (or to none)
// is built anew there.
void PhysicsWorld::Impl::rehome(ColliderSlot& c) {
    c.lineage = lineageOf(c.collider->object());
    BodySlot* home = homeBodyOf(*c.collider);
    if (home == c.body) return;
    if (c.body) {
        if (std::find(c.body->solids.begin(), c.body->solids.end(), &c) != c.body->solids.end()) releaseShape(*this, *c.body);
        unlist(c.body->solids, &c);
        unlist(c.body->triggers, &c);
    }
    removeOwn(c);
    c.body = home;
    waitForBuild(c);
}

ObjectWatch& PhysicsWorld::Impl::watchObject(Object& o) {
    auto& w = objectWatches[&o];
    if (!w) {
        w = std::make_unique<ObjectWatch>();
        w->world = this;
        w->object = &o;
        o.setPoseListener(w.get());
    }
    return *w;
}

// Forgets an object once no collider and no body of this world sits on it.
void PhysicsWorld::Impl::unwatchIfIdle(ObjectWatch& w) {
    if (w.body || !w.colliders.empty()) return;
    if (w.movedForShapes) std::erase(movedForShapes, &w);
    if (w.movedForPoses) std::erase(movedForPoses, &w);
    if (w.object->poseListener() == &w) w.object->setPoseListener(nullptr);
    objectWatches.erase(w.object);
}

void PhysicsWorld::Impl::buildCollider(ColliderSlot& c) {
    Collider& col = *c.collider;
    if (c.body) {
        const bool wasSolid = std::find(c.body->solids.begin(), c.body->solids.end(), &c) != c.body->solids.end();
        if (wasSolid) releaseShape(*this, *c.body);
        unlist(c.body->solids, &c);
        unlist(c.body->triggers, &c);
    }
    removeOwn(c);

    c.shape = makeShape(col);
    c.builtShape = col.shape();
    c.builtParams = col.shapeParameters();
    c.builtCenter = col.center();
    c.builtTrigger = col.isTrigger();
    c.builtScale = col.transform().lossyScale();
    c.childIndex = -1;
    worldTouched = true;

    if (c.body && !c.builtTrigger) {
        listInOrder(c.body->solids, &c);
        releaseShape(*this, *c.body);
    } else {
        if (!c.own) c.own = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c.own;
        o.setCollisionShape(c.shape.get());
        o.setUserPointer(&c);
        o.setUserIndex(kRoleCollider);
        int flags = 0;
        if (c.builtTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (c.body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        else flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.setFriction(col.dynamicFriction());
        o.setRestitution(col.bounciness());
        shapePose(col, c.lastPos, c.lastRot);
        o.setWorldTransform(toBt(c.lastPos, c.lastRot));
        o.setInterpolationWorldTransform(o.getWorldTransform());
        // Scenery sleeps, so only moving things wake the pairs it is in; a body's
        // trigger rides along, awake while its body is (settleRidingTriggers).
        o.forceActivationState(c.body ? ACTIVE_TAG : ISLAND_SLEEPING);
        world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        c.ownInWorld = true;
        if (c.body) {
            listInOrder(c.body->triggers, &c);
            const Transform& bt = c.body->rb->transform();
            placeOnBody(c, bt.position(), bt.rotation());
        }
    }
    c.built = true;
}

void PhysicsWorld::Impl::applyBodyFields(BodySlot& b, bool force) {
    RigidBody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const float mass = std::max(rb.mass, 1e-4f);
    const bool kinematicChanged = force || rb.isKinematic != b.kinematic;
    if (kinematicChanged || mass != b.mass) {
        const bool wasIn = b.inWorld;
        removeBodyFromWorld(b);
        b.kinematic = rb.isKinematic;
        b.mass = mass;
        if (b.kinematic) {
            body.setMassProps(0.f, btVector3(0, 0, 0));
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Awake while it moves (syncBody wakes it); it sleeps after a step it
            // stood still in (restKinematicBodies).
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.compound && b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
            else inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);  // a 0.5 m ball
            body.setMassProps(mass, inertia);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT &
                                   ~btCollisionObject::CF_STATIC_OBJECT);
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.updateInertiaTensor();
        if (kinematicChanged && !force) {
            // Either way the body starts its new life at rest.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
        }
        body.setInterpolationWorldTransform(body.getWorldTransform());
        if (wasIn || force) addBodyToWorld(b);
        b.gravity = !rb.useGravity;  // forces the gravity below to be set again
    }
    if (rb.useGravity != b.gravity || force) {
        b.gravity = rb.useGravity;
        body.setGravity(b.gravity ? toBt(gravity) : btVector3(0, 0, 0));
        body.activate(true);
        worldTouched = true;
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || force) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        body.setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
        worldTouched = true;
    }
    if (rb.freezeRotation != b.freeze || force) {
        b.freeze = rb.freezeRotation;
        body.setAngularFactor(b.freeze ? 0.f : 1.f);
        if (b.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
        worldTouched = true;
    }
}

void PhysicsWorld::Impl::rebuildBody(BodySlot& b) {
    removeBodyFromWorld(b);
    RigidBody& rb = *b.rb;
    const Transform& t = rb.transform();
    const Vec3 bodyPos = t.position();
    const Quat bodyRot = t.rotation();
    const Quat inv = glm::inverse(bodyRot);

    const bool first = !b.body;
    if (first) {
        btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, &emptyShape, btVector3(0.1f, 0.1f, 0.1f));
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kRoleBody);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setSleepingThresholds(0.05f, 0.05f);
    }
    b.body->setCollisionShape(&emptyShape);
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderSlot& c = *b.solids[i];
        Vec3 p;
        Quat q;
        shapePose(*c.collider, p, q);
        c.lastPos = inv * (p - bodyPos);
        c.lastRot = inv * q;
        c.childIndex = static_cast<int>(i);
        compound->addChildShape(toBt(c.lastPos, c.lastRot), c.shape.get());
    }
    b.compound = std::move(compound);
    b.body->setCollisionShape(b.compound.get());
    const btTransform pose = toBt(bodyPos, bodyRot);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.lastPos = bodyPos;
    b.lastRot = bodyRot;
    b.lastPoseCurrent = true;
    b.startPos = bodyPos;
    b.startRot = bodyRot;
    b.movedSinceRecord = true;
    applyBodyFields(b, true);
    if (first && !b.kinematic) {
        b.body->setLinearVelocity(toBt(rb.restVelocity_));
        b.body->setAngularVelocity(toBt(rb.restAngularVelocity_));
    }
    b.body->activate(true);
    b.shapeDirty = false;
}

// The constraint leaves the world before it is destroyed. Clearing both ends means removeBody no
// longer finds this joint, while everConnected stays, so attachJoints remembers that it once held
// another body.
void PhysicsWorld::Impl::detachJoint(JointSlot& j) {
    if (j.constraint && j.inWorld) world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.inWorld = false;
    j.a = j.b = nullptr;
}

// Runs on every step and tries each joint that is not in the world. One whose bodies are not ready
// is passed over and tried again at the next step; a broken one stays out.
void PhysicsWorld::Impl::attachJoints() {
    for (auto& jp : joints) {
        JointSlot& j = *jp;
        Joint& joint = *j.joint;
        if (j.inWorld || joint.broken_) continue;
        RigidBody* own = joint.object().getComponent<RigidBody>();
        if (!own || !own->slot_ || !own->slot_->inWorld) continue;
        BodySlot* other = nullptr;
        if (RigidBody* cb = joint.connectedBody.get()) {
            if (!cb->slot_ || !cb->slot_->inWorld || cb->slot_ == own->slot_) continue;
            other = cb->slot_;
        } else if (j.everConnected) {
            continue;
        }
        btRigidBody& ra = *own->slot_->body;
        btRigidBody& rbB = other ? *other->body : worldAnchor;
        const btTransform ta = ra.getWorldTransform();
        const btTransform tb = other ? rbB.getWorldTransform() : btTransform::getIdentity();
        // Both pivots name the same world point at the moment of attaching, so the joint starts
        // without strain. With the owner at (0, 5, 0) and anchor (0, 1, 0) the point is (0, 6, 0);
        // for another unrotated body at (2, 6, 0), pivotB is (-2, 0, 0).
        const btVector3 pivotA = toBt(joint.anchor * joint.transform().lossyScale());
        const btVector3 pivotWorld = ta * pivotA;
        const btVector3 pivotB = tb.inverse() * pivotWorld;
        switch (joint.kind) {
            case JointKind::Hinge: {
                btVector3 axisA = toBt(joint.axis);
                // An axis of zero length cannot be normalized, so x is used.
                if (axisA.length2() < 1e-12f) axisA.setValue(1, 0, 0);
                axisA.normalize();
                // The transpose of a rotation is its inverse, so this takes the axis from the
                // owner's frame to the world and on into the other body's frame.
                const btVector3 axisB = tb.getBasis().transpose() * (ta.getBasis() * axisA);
                j.constraint = std::make_unique<btHingeConstraint>(ra, rbB, pivotA, pivotB, axisA, axisB);
                break;
            }
            case JointKind::Ball:
                j.constraint = std::make_unique<btPoint2PointConstraint>(ra, rbB, pivotA, pivotB);
                break;
            default: {
                btTransform frameA;
                frameA.setIdentity();
                frameA.setOrigin(pivotA);
                // Chosen so that both frames coincide right now; the joint then holds the bodies
                // in the relative pose they have at this moment.
                const btTransform frameB = tb.inverse() * ta * frameA;
                j.constraint = std::make_unique<btFixedConstraint>(ra, rbB, frameA, frameB);
                break;
            }
        }
        // Bullet writes the applied force and torque here during the step and checkJoints reads
        // them afterwards. Bullet keeps the address, so the feedback lives in the slot, which
        // stays put when the joints vector grows.
        j.feedback = btJointFeedback();
        j.constraint->setJointFeedback(&j.feedback);
        j.constraint->enableFeedback(true);
        // Bullet's second argument switches collisions between the linked bodies off, hence the
        // negation.
        world.addConstraint(j.constraint.get(), !joint.enableCollision);
        j.a = own->slot_;
        j.b = other;
        j.everConnected = j.everConnected || other;
        j.inWorld = true;
        j.lastForce = j.lastTorque = 0.f;
        ra.activate(true);
    }
}

void PhysicsWorld::Impl::flush() {
    if (!dirty) return;
    // Homes first: a collider that changes body is put on the build list.
    for (ColliderSlot* c : waitingHome) {
        c->waitsForHome = false;
        rehome(*c);
    }
    waitingHome.clear();
    // In order of entry, as they would have been built had they waited together.
    std::sort(waitingBuild.begin(), waitingBuild.end(), [](const ColliderSlot* a, const ColliderSlot* b) { return a->id < b->id; });
    for (ColliderSlot* c : waitingBuild) {
        c->waitsForBuild = false;
        if (!c->built) buildCollider(*c);
    }
    waitingBuild.clear();
    for (auto& b : bodies)
        if (b->shapeDirty || !b->body) rebuildBody(*b);
    dirty = false;
    // What was built took its objects' poses now; their next moves must be heard.
    Object::openPoseStamp();
}

// The list holds raw slot pointers, so this must run before a slot is freed. The dropped touches
// produce no Exit or End, because gatherPairs no longer sees them as earlier ones.
void PhysicsWorld::Impl::dropPairsOf(std::uint32_t id) {
    std::erase_if(previous, [id](const Pair& p) { return p.a->id == id || p.b->id == id; });
}

void PhysicsWorld::Impl::setGravity(const Vec3& g) {
    gravity = g;
    world.setGravity(toBt(g));
    for (auto& b : bodies) {
        if (!b->body) continue;
        b->body->setGravity(b->gravity ? toBt(g) : btVector3(0, 0, 0));
        b->body->activate(true);
    }
    worldTouched = true;
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    impl_->previous.reserve(256);
    impl_->current.reserve(256);
    impl_->lapsing.reserve(64);
    impl_->events.reserve(256);
    impl_->scratchHits.reserve(64);
    impl_->segments.reserve(256);
    impl_->particleSeen.reserve(64);
    impl_->partlySeen.reserve(16);
    impl_->movedForShapes.reserve(64);
    impl_->movedForPoses.reserve(64);
    impl_->waitingCompare.reserve(16);
    impl_->written.reserve(16);
    impl_->syncingBodies.reserve(16);
    impl_->syncingOwn.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [object, w] : impl_->objectWatches)
        if (w->object->poseListener() == w.get()) w->object->setPoseListener(nullptr);
    for (auto& c : impl_->colliders) { c->collider->world_ = nullptr; c->collider->slot_ = nullptr; }
    for (auto& b : impl_->bodies) {
        if (b->rb->object().drawnPose() == &b->drawn) b->rb->object().setDrawnPose(nullptr);
        b->rb->world_ = nullptr;
        b->rb->slot_ = nullptr;
    }
    for (auto& j : impl_->joints) { j->joint->world_ = nullptr; j->joint->slot_ = nullptr; }
    for (auto& v : impl_->vehicles) { v->vc->world_ = nullptr; v->vc->slot_ = nullptr; }
}

void PhysicsWorld::flush() { impl_->flush(); }

void PhysicsWorld::addCollider(Collider& c) {
    if (c.slot_) return;
    Impl& im = *impl_;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &c;
    slot->id = im.nextId++;
    slot->watch = &im.watchObject(c.object());
    slot->watch->colliders.push_back(slot.get());
    c.slot_ = slot.get();
    c.world_ = this;
    // Its contact events hold it by Ref: the anchor made here, at load, not in the
    // first frame that meets it.
    c.anchor();
    im.waitForHome(*slot);
    im.waitForBuild(*slot);
    im.colliders.push_back(std::move(slot));
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderSlot* slot = c.slot_;
    if (!slot) return;
    Impl& im = *impl_;
    im.dropPairsOf(slot->id);
    if (slot->body) {
        if (std::find(slot->body->solids.begin(), slot->body->solids.end(), slot) != slot->body->solids.end())
            releaseShape(im, *slot->body);
        unlist(slot->body->solids, slot);
        unlist(slot->body->triggers, slot);
    }
    im.removeOwn(*slot);
    c.slot_ = nullptr;
    if (slot->waitsForBuild) unlist(im.waitingBuild, slot);
    if (slot->waitsForHome) unlist(im.waitingHome, slot);
    if (slot->waitsForCompare) unlist(im.waitingCompare, slot);
    unlist(slot->watch->colliders, slot);
    im.unwatchIfIdle(*slot->watch);
    std::erase_if(im.colliders, [slot](const std::unique_ptr<ColliderSlot>& s) { return s.get() == slot; });
}

void PhysicsWorld::colliderReshaped(Collider& c) {
    ColliderSlot* slot = c.slot_;
    if (!slot || slot->waitsForCompare) return;
    slot->waitsForCompare = true;
    impl_->waitingCompare.push_back(slot);
}

// Only a collider with a Bullet object of its own carries a material; a body's
// compound takes its first solid collider's at every step.
void PhysicsWorld::colliderMaterialChanged(Collider& c) {
    ColliderSlot* slot = c.slot_;
    if (!slot || !slot->built || !slot->own) return;
    slot->own->setFriction(c.dynamicFriction());
    slot->own->setRestitution(c.bounciness());
}

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.slot_) return;
    Impl& im = *impl_;
    auto slot = std::make_unique<BodySlot>();
    slot->rb = &b;
    slot->id = im.nextId++;
    slot->watch = &im.watchObject(b.object());
    slot->watch->body = slot.get();
    b.slot_ = slot.get();
    b.world_ = this;
    im.bodies.push_back(std::move(slot));
    im.dirty = true;
    // The colliders at and beneath its object may belong to it now.
    for (auto& c : im.colliders) {
        const Object& o = c->collider->object();
        if (&o == &b.object() || o.isDescendantOf(b.object())) im.waitForHome(*c);
    }
}

void PhysicsWorld::removeBody(RigidBody& b) {
    BodySlot* slot = b.slot_;
    if (!slot) return;
    Impl& im = *impl_;
    for (auto& j : im.joints)
        if (j->a == slot || j->b == slot) im.detachJoint(*j);
    for (auto& v : im.vehicles)
        if (v->body == slot) im.detachVehicle(*v);
    // Its colliders leave the world with it; the next flush puts them back as
    // scenery or on another body, and their touches begin anew.
    for (auto& c : im.colliders) {
        if (c->body != slot) continue;
        im.dropPairsOf(c->id);
        im.removeOwn(*c);
        c->body = nullptr;
        im.waitForHome(*c);
        im.waitForBuild(*c);
    }
    im.removeBodyFromWorld(*slot);
    if (b.object().drawnPose() == &slot->drawn) b.object().setDrawnPose(nullptr);
    b.restVelocity_ = Vec3(0.f);
    b.restAngularVelocity_ = Vec3(0.f);
    b.slot_ = nullptr;
    slot->watch->body = nullptr;
    im.unwatchIfIdle(*slot->watch);
    std::erase_if(im.bodies, [slot](const std::unique_ptr<BodySlot>& s) { return s.get() == slot; });
    im.dirty = true;
}

// The constraint is not made here but in attachJoints during a step, once the bodies are in the
// world and at their new poses.
void PhysicsWorld::addJoint(Joint& j) {
    if (j.slot_) return;
    auto slot = std::make_unique<JointSlot>();
    slot->joint = &j;
    j.slot_ = slot.get();
    j.world_ = this;
    impl_->joints.push_back(std::move(slot));
    impl_->dirty = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointSlot* slot = j.slot_;
    if (!slot) return;
    impl_->detachJoint(*slot);
    j.slot_ = nullptr;
    std::erase_if(impl_->joints, [slot](const std::unique_ptr<JointSlot>& s) { return s.get() == slot; });
}

// --- what changed --------------------------------------------------------------------------

void ObjectWatch::poseChanged(Object&) { world->noteMoved(*this); }

// Whether everything of this world on the object moves with the body: then a move
// the body's write-back makes is no news.
static bool movesWith(const ObjectWatch& w, const BodySlot& b) {
    if (w.body && w.body != &b) return false;
    for (const ColliderSlot* c : w.colliders)
        if (!c->built || c->body != &b) return false;
    return true;
}

void PhysicsWorld::Impl::noteMoved(ObjectWatch& w) {
    if (w.body) {
        w.body->movedSinceRecord = true;
        w.body->lastPoseCurrent = false;
    }
    if (writingBack && movesWith(w, *writingBack)) return;
    if (!w.movedForShapes) {
        w.movedForShapes = true;
        movedForShapes.push_back(&w);
    }
    if (!w.movedForPoses) {
        w.movedForPoses = true;
        movedForPoses.push_back(&w);
    }
}

// Colliders whose setters ran: rebuilt unless the values are back to what was built.
void PhysicsWorld::Impl::compareShapes() {
    for (ColliderSlot* c : waitingCompare) {
        c->waitsForCompare = false;
        if (c->built && !asBuilt(*c)) waitForBuild(*c);
    }
    waitingCompare.clear();
}

// Moved objects: a new scale reshapes their colliders, a new place in the tree may
// give them another body.
void PhysicsWorld::Impl::checkMovedShapes() {
    for (ObjectWatch* w : movedForShapes) {
        w->movedForShapes = false;
        if (w->colliders.empty()) continue;
        const Vec3 scale = w->object->transform().lossyScale();
        const std::uint64_t lineage = lineageOf(*w->object);
        for (ColliderSlot* c : w->colliders) {
            if (c->built && scale != c->builtScale) waitForBuild(*c);
            if (lineage != c->lineage) waitForHome(*c);
        }
    }
    movedForShapes.clear();
    // Their next moves must be heard again.
    Object::openPoseStamp();
}

void PhysicsWorld::Impl::applyChanges() {
    if (!waitingCompare.empty()) compareShapes();
    if (!movedForShapes.empty()) checkMovedShapes();
    flush();
}

// --- stepping -----------------------------------------------------------------------------

// A trigger on the very object of its body keeps its place on it for good (a new
// center or scale builds it anew).
static bool ridesOnBodysObject(const ColliderSlot& c) { return c.body && &c.collider->object() == &c.body->rb->object(); }

// So does a solid collider there, in the body's compound, while its center is the
// one it was built with.
static bool fixedOnBody(const ColliderSlot& c) {
    return ridesOnBodysObject(c) && c.collider->center() == c.builtCenter;
}

void PhysicsWorld::Impl::checkFields() {
    applyChanges();
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.body || b.shapeDirty) continue;
        applyBodyFields(b, false);
    }
    flush();
    // Frictions are read every step; a compound body has one material, its first
    // solid collider's.
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.body || b.solids.empty()) continue;
        const Collider& first = *b.solids.front()->collider;
        const bool resting = b.kinematic || b.body->getLinearVelocity().length2() < kRestingSpeed * kRestingSpeed;
        b.body->setFriction(resting ? first.staticFriction() : first.dynamicFriction());
        b.body->setRestitution(first.bounciness());
    }
}

// Only what moved since the last sync is looked at: the objects on movedForPoses,
// whose bodies and colliders are then posed in the order they entered the world
// (bodies, each with its moved compound children, then colliders of their own), so
// Bullet hears of them in the same order whatever order game code moved them in.
void PhysicsWorld::Impl::syncPoses() {
    if (movedForPoses.empty()) return;
    sortMoved();
    for (BodySlot* b : syncingBodies) {
        if (b->inWorld && b->objectMoved) syncBody(*b);
        b->objectMoved = false;
        b->syncing = false;
        if (b->inWorld) syncChildren(*b);
    }
    for (ColliderSlot* c : syncingOwn) syncOwnPose(*c);
    syncingBodies.clear();
    syncingOwn.clear();
    if (sceneryMoved) wakeKinematicBodies();
    Object::openPoseStamp();
}

// Takes the moved objects' bodies and colliders off movedForPoses, in entry order.
void PhysicsWorld::Impl::sortMoved() {
    auto listBody = [this](BodySlot* b) {
        if (b->syncing) return;
        b->syncing = true;
        syncingBodies.push_back(b);
    };
    for (ObjectWatch* w : movedForPoses) {
        w->movedForPoses = false;
        if (w->body) {
            w->body->objectMoved = true;
            listBody(w->body);
        }
        for (ColliderSlot* c : w->colliders) {
            if (!c->built) continue;  // built where it stands at the next flush
            if (c->ownInWorld) {
                syncingOwn.push_back(c);
            } else if (c->body && c->body->compound && c->childIndex >= 0 && !fixedOnBody(*c)) {
                c->childMoved = true;
                listBody(c->body);
            }
        }
    }
    movedForPoses.clear();
    auto byId = [](const auto* a, const auto* b) { return a->id < b->id; };
    std::sort(syncingBodies.begin(), syncingBodies.end(), byId);
    std::sort(syncingOwn.begin(), syncingOwn.end(), byId);
}

// Scenery put somewhere new sleeps again at once, so it wakes nothing itself; a
// kinematic body and the triggers riding on bodies look at it in the next step, as
// they would were they awake (a sleeping dynamic body, as ever, does not).
void PhysicsWorld::Impl::wakeKinematicBodies() {
    for (const auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        if (b.kinematic) b.body->activate(true);
        for (ColliderSlot* c : b.triggers) c->justMoved = true;
    }
    sceneryMoved = false;
}

void PhysicsWorld::Impl::syncBody(BodySlot& b) {
    const Transform& t = b.rb->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p != b.lastPos || q != b.lastRot) {
        worldTouched = true;
        if (b.kinematic) {
            // Bullet turns the difference to the last pose into the body's velocity.
            b.body->setWorldTransform(toBt(p, q));
            b.body->activate(true);
            b.posed = true;
        } else {
            const btTransform pose = toBt(p, q);
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            b.body->activate(true);
            world.updateSingleAabb(b.body.get());
            b.teleported = true;
        }
    }
    b.lastPos = p;
    b.lastRot = q;
    b.lastPoseCurrent = true;
    b.startPos = p;
    b.startRot = q;
}

void PhysicsWorld::Impl::syncOwnPose(ColliderSlot& c) {
    if (!c.ownInWorld || !reposeOwn(c)) return;
    worldTouched = true;
    c.justMoved = true;
    c.own->activate(true);
    world.updateSingleAabb(c.own.get());
    if (!c.body) {
        c.own->forceActivationState(ISLAND_SLEEPING);
        sceneryMoved = true;
    } else if (!ridesOnBodysObject(c)) {
        // The body's last pose is its object's pose now (syncBody ran first).
        placeOnBody(c, c.body->lastPos, c.body->lastRot);
    }
}

// A body's solid colliders whose objects moved follow them on the body.
void PhysicsWorld::Impl::syncChildren(BodySlot& b) {
    if (!b.compound) return;
    Vec3 bodyPos{0.f};
    Quat inv{1.f, 0.f, 0.f, 0.f};
    bool posed = false;
    bool moved = false;
    for (ColliderSlot* c : b.solids) {
        if (!c->childMoved) continue;
        c->childMoved = false;
        if (!posed) {
            const Transform& bt = b.rb->transform();
            bodyPos = bt.position();
            inv = glm::inverse(bt.rotation());
            posed = true;
        }
        Vec3 sp;
        Quat sq;
        shapePose(*c->collider, sp, sq);
        const Vec3 rp = inv * (sp - bodyPos);
        const Quat rq = inv * sq;
        if (glm::length(rp - c->lastPos) < 1e-5f && std::abs(glm::dot(rq, c->lastRot)) > 1.f - 1e-7f) continue;
        c->lastPos = rp;
        c->lastRot = rq;
        b.compound->updateChildTransform(c->childIndex, toBt(rp, rq), false);
        moved = true;
    }
    if (!moved) return;
    b.compound->recalculateLocalAabb();
    world.updateSingleAabb(b.body.get());
    worldTouched = true;
    // A kinematic body feels what its moving parts touch, as it does when it moves.
    if (b.kinematic) b.body->activate(true);
}

// Where a trigger riding on a body sits on it, from the body's pose and the
// trigger's last world pose: the write-back carries it along from there.
void PhysicsWorld::Impl::placeOnBody(ColliderSlot& c, const Vec3& bodyPos, const Quat& bodyRot) {
    const Quat inv = glm::inverse(bodyRot);
    c.onBodyPos = inv * (c.lastPos - bodyPos);
    c.onBodyRot = inv * c.lastRot;
}

// Puts a collider's own collision object where its shape now stands; false when the
// shape has not moved since it was last put there.
bool PhysicsWorld::Impl::reposeOwn(ColliderSlot& c) {
    Vec3 p;
    Quat q;
    if (ridesOnBodysObject(c) && c.body->lastPoseCurrent) {
        p = c.body->lastPos + c.body->lastRot * c.onBodyPos;
        q = c.body->lastRot * c.onBodyRot;
    } else {
        shapePose(*c.collider, p, q);
    }
    if (p == c.lastPos && q == c.lastRot) return false;
    c.lastPos = p;
    c.lastRot = q;
    c.own->setWorldTransform(toBt(p, q));
    return true;
}

// Bullet's step does nothing at all when nothing in its world is awake and nothing
// was changed since the last one: every body sleeps, and sleeping pairs keep their
// contact points. Joints and vehicles are always stepped.
bool PhysicsWorld::Impl::needsStep() const {
    if (worldTouched) return true;
    for (const auto& j : joints)
        if (j->inWorld) return true;
    for (const auto& v : vehicles)
        if (v->inWorld) return true;
    for (const auto& b : bodies)
        if (b->inWorld && b->body->isActive()) return true;
    return false;
}

// A kinematic body carries Bullet's static flag (it has no mass), so Bullet never
// puts it to sleep. One that was not moved in the step just taken has come to rest:
// Bullet has seen it stand still, and it sleeps until it is moved again; its
// triggers sleep with it, and so may the bodies resting against it.
void PhysicsWorld::Impl::restKinematicBodies() {
    for (const auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.kinematic || !b.inWorld) continue;
        if (!b.posed && b.body->isActive()) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.body->forceActivationState(ISLAND_SLEEPING);
        }
        b.posed = false;
    }
}

// A body's trigger has an object of its own that Bullet never puts to sleep: it is
// awake while its body is, or while it moved, and sleeps with its body otherwise,
// so a parked car's trigger does not test the street under it every step.
void PhysicsWorld::Impl::settleRidingTriggers() {
    for (const auto& bp : bodies) {
        const BodySlot& b = *bp;
        if (b.triggers.empty() || !b.inWorld) continue;
        const bool bodyAwake = b.body->isActive();
        for (ColliderSlot* c : b.triggers) {
            if (!c->ownInWorld) continue;
            const int wanted = bodyAwake || c->justMoved ? ACTIVE_TAG : ISLAND_SLEEPING;
            c->justMoved = false;
            if (c->own->getActivationState() != wanted) c->own->forceActivationState(wanted);
        }
    }
}

void PhysicsWorld::Impl::writeBack() {
    written.clear();
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld || b.kinematic || !b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        Transform& tr = b.rb->transform();
        writingBack = &b;
        tr.setPosition(toVec(t.getOrigin()));
        tr.setRotation(toQuat(t.getRotation()));
        writingBack = nullptr;
        b.lastPos = tr.position();
        b.lastRot = tr.rotation();
        b.lastPoseCurrent = true;
        b.movedSinceRecord = true;
        written.push_back(&b);
    }
    if (written.empty()) return;
    // Triggers riding on bodies follow their objects, which have just moved with
    // the body: where they sit on it has not changed since the pose sync.
    for (BodySlot* b : written) {
        for (ColliderSlot* cp : b->triggers) {
            ColliderSlot& c = *cp;
            if (!c.ownInWorld) continue;
            const Vec3 p = b->lastPos + b->lastRot * c.onBodyPos;
            const Quat q = b->lastRot * c.onBodyRot;
            if (p == c.lastPos && q == c.lastRot) continue;
            c.lastPos = p;
            c.lastRot = q;
            c.own->setWorldTransform(toBt(p, q));
            world.updateSingleAabb(c.own.get());
        }
    }
    // Moves by game code from now on are news again.
    Object::openPoseStamp();
}

// After the step's write-back: the pose just reached becomes the last step pose,
// the one before it the previous. A body that game code put somewhere new, or one
// stepping for the first time, is drawn from where the step started instead. A
// body whose object did not move keeps its pose as both.
void PhysicsWorld::Impl::recordStepPoses() {
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.inWorld) continue;
        if (b.stepped && !b.movedSinceRecord && !b.teleported) {
            b.prevStepPos = b.drawn.stepPosition;
            b.prevStepRot = b.drawn.stepRotation;
            b.drawn.position = b.drawn.stepPosition;
            b.drawn.rotation = b.drawn.stepRotation;
            continue;
        }
        b.movedSinceRecord = false;
        Vec3 p = b.lastPos;
        Quat q = b.lastRot;
        if (!b.lastPoseCurrent) {
            const Transform& t = b.rb->transform();
            p = t.position();
            q = t.rotation();
        }
        if (!b.stepped || b.teleported) {
            b.prevStepPos = b.startPos;
            b.prevStepRot = b.startRot;
        } else {
            b.prevStepPos = b.drawn.stepPosition;
            b.prevStepRot = b.drawn.stepRotation;
        }
        if (glm::length(p - b.prevStepPos) > kDrawnSnapDistance) {
            b.prevStepPos = p;
            b.prevStepRot = q;
        }
        b.drawn.stepPosition = p;
        b.drawn.stepRotation = q;
        b.drawn.position = p;
        b.drawn.rotation = q;
        b.teleported = false;
        if (!b.stepped) b.rb->object().setDrawnPose(&b.drawn);
        b.stepped = true;
    }
}

// Blends the last two step poses, so the picture trails the simulation by up to one step. With x
// going from 2 to 4 and alpha 0.25 the body is drawn at 2.5. Only the drawn pose changes; the
// object's transform stays at the step pose.
void PhysicsWorld::Impl::interpolateDrawnPoses(float alpha) {
    for (auto& bp : bodies) {
        BodySlot& b = *bp;
        if (!b.stepped) continue;
        b.drawn.position = glm::mix(b.prevStepPos, b.drawn.stepPosition, alpha);
        b.drawn.rotation = glm::slerp(b.prevStepRot, b.drawn.stepRotation, alpha);
    }
}

// Turns what Bullet reports, an object and a child index, into a collider. The index works
// directly on solids because rebuildBody adds the children in that order. An index outside the
// list, such as -1, falls back to the first solid, and a body without solids gives null.
PhysicsWorld::Impl::ColliderSlot* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kRoleCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
    if (o->getUserIndex() != kRoleBody) return nullptr;
    const auto* b = static_cast<const BodySlot*>(o->getUserPointer());
    if (b->solids.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return b->solids.front();
    return b->solids[static_cast<std::size_t>(childIndex)];
}

static Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    // Scenery and triggers are plain collision objects without a velocity and count as still. For
    // a rigid body the result includes the part from its spin, which is why the offset from the
    // center of mass is passed.
    if (!rb) return Vec3(0.f);
    return toVec(rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()));
}

void PhysicsWorld::Impl::gatherPairs() {
    current.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderSlot* c0 = colliderOf(o0, pt.m_index0);
            ColliderSlot* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->built || !c1->built) continue;
            const bool trigger = c0->builtTrigger || c1->builtTrigger;
            if (pt.getDistance() > (trigger ? 0.f : kTouchSlop)) continue;
            const bool swap = c1->id < c0->id;
            ColliderSlot* a = swap ? c1 : c0;
            ColliderSlot* b = swap ? c0 : c1;
            const btVector3 where = pt.getPositionWorldOnB();
            // Bullet's normal points from body 1 towards body 0.
            const Vec3 n0 = toVec(pt.m_normalWorldOnB);
            const Vec3 rel0 = velocityAt(o0, where) - velocityAt(o1, where);
            const std::uint64_t key = (std::uint64_t{trigger ? 0u : 1u} << 62) | (std::uint64_t{a->id} << 31) | b->id;
            current.push_back(Pair{key, a, b, trigger, toVec(where), swap ? -n0 : n0, swap ? -rel0 : rel0,
                                   pt.getAppliedImpulse()});
        }
    }
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // One entry per pair: the first point speaks for it, impulses add up.
    std::size_t w = 0;
    for (std::size_t r = 0; r < current.size(); ++r) {
        if (w > 0 && current[w - 1].key == current[r].key) {
            current[w - 1].impulse += current[r].impulse;
        } else {
            current[w++] = current[r];
        }
    }
    current.resize(w);

    auto emit = [this](EventKind kind, const Pair& p) {
        events.push_back(Event{kind, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), p.a->id, p.b->id, p.point,
                               p.normalForA, p.relativeVelocityOfA, p.impulse});
    };
    // Both lists are in key order, so triggers come out before contacts, each group
    // by collider.
    // Within reach: the two shapes' boxes (Bullet's, with their margins) closer than
    // kContactReach, so a contact whose points lapse while they still all but touch.
    auto worldBox = [](const ColliderSlot& c, btVector3& lo, btVector3& hi) {
        btTransform pose;
        if (c.ownInWorld) {
            pose = c.own->getWorldTransform();
        } else if (c.body && c.body->body && c.body->compound && c.childIndex >= 0 &&
                   c.childIndex < c.body->compound->getNumChildShapes()) {
            pose = c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
        } else {
            return false;
        }
        c.shape->getAabb(pose, lo, hi);
        return true;
    };
    auto withinReach = [&](const Pair& p) {
        btVector3 alo, ahi, blo, bhi;
        if (!p.a->built || !p.b->built || !worldBox(*p.a, alo, ahi) || !worldBox(*p.b, blo, bhi)) return false;
        for (int k = 0; k < 3; ++k)
            if (alo[k] > bhi[k] + kContactReach || blo[k] > ahi[k] + kContactReach) return false;
        return true;
    };
    // A lapsing contact goes on, saying nothing, and takes its place in key order among
    // the touching ones for the next step.
    lapsing.clear();
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            const Pair& p = previous[i];
            if (!p.trigger && p.lapsedSteps < kContactLapseSteps && withinReach(p)) {
                lapsing.push_back(p);
                ++lapsing.back().lapsedSteps;
            } else {
                emit(p.trigger ? EventKind::Exit : EventKind::End, p);
            }
            ++i;
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            emit(current[j].trigger ? EventKind::Enter : EventKind::Begin, current[j]);
            ++j;
        } else {
            if (!current[j].trigger) emit(EventKind::Stay, current[j]);
            ++i;
            ++j;
        }
    }
    if (lapsing.empty()) {
        previous.swap(current);
        return;
    }
    previous.clear();
    std::merge(current.begin(), current.end(), lapsing.begin(), lapsing.end(), std::back_inserter(previous),
               [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// Runs after the step, when the feedback holds the load just applied. Exceeding either limit
// breaks the joint; a load equal to the limit does not. The broken flag keeps attachJoints from
// joining it again.
void PhysicsWorld::Impl::checkJoints() {
    for (auto& jp : joints) {
        JointSlot& j = *jp;
        if (!j.inWorld) continue;
        j.lastForce = j.feedback.m_appliedForceBodyA.length();
        j.lastTorque = j.feedback.m_appliedTorqueBodyA.length();
        Joint& joint = *j.joint;
        if (j.lastForce > joint.breakForce || j.lastTorque > joint.breakTorque) {
            joint.broken_ = true;
            // Both ends are woken before detachJoint clears the pointers to them, so a body that
            // hung asleep on the joint starts to fall.
            if (j.a && j.a->body) j.a->body->activate(true);
            if (j.b && j.b->body) j.b->body->activate(true);
            detachJoint(j);
            // The event reports the force even when it was the torque that broke the joint.
            jointEvents.push_back(JointEvent{Ref<Object>(&joint.object()), j.lastForce});
        }
    }
}

bool PhysicsWorld::Impl::ignored(const ColliderSlot& c, const QueryOptions& options) const {
    return options.ignore && underOrAt(c.collider->object(), options.ignore);
}

// Tells how much of a body a query sees when one object and everything below it is ignored. Most
// answers come from the tree alone; colliders are counted only if the ignored object lies below
// the body's. With one of three solids hidden the answer is Part.
PhysicsWorld::Impl::Seen PhysicsWorld::Impl::seenOf(const BodySlot& b, const QueryOptions& options) const {
    if (!options.ignore) return Seen::Whole;
    // A body's colliders sit on its object or beneath it, so only an ignored object
    // at or below the body's own can hide part of it.
    const Object& bodyObject = b.rb->object();
    if (underOrAt(bodyObject, options.ignore)) return Seen::Nothing;
    if (!options.ignore->isDescendantOf(bodyObject)) return Seen::Whole;
    std::size_t hidden = 0;
    for (const ColliderSlot* c : b.solids) hidden += ignored(*c, options) ? 1 : 0;
    if (hidden == 0) return Seen::Whole;
    return hidden == b.solids.size() ? Seen::Nothing : Seen::Part;
}

// Bullet would test every child of a body's compound shape, the caster's own among
// them; a probe that starts inside that shape sends Bullet's penetration solver to
// work on a hit that is thrown away. Deciding here keeps that work from starting.
bool PhysicsWorld::Impl::wantsNarrowPhase(const btCollisionObject& o, const QueryOptions& options,
                                          std::vector<const BodySlot*>& partly) const {
    // A collider with its own object is seen or not as a whole, so the answer here is final.
    if (o.getUserIndex() == kRoleCollider) {
        const auto* c = static_cast<const ColliderSlot*>(o.getUserPointer());
        if (!options.includeTriggers && c->builtTrigger) return false;
        return !ignored(*c, options);
    }
    if (o.getUserIndex() != kRoleBody) return false;
    const auto* b = static_cast<const BodySlot*>(o.getUserPointer());
    switch (seenOf(*b, options)) {
        case Seen::Whole: return true;
        case Seen::Nothing: return false;
        case Seen::Part: break;
    }
    // The body is noted and refused, and testSeenChildren later tries its visible children one at
    // a time. The check for duplicates keeps it from being tested twice should Bullet ask about it
    // again.
    if (std::find(partly.begin(), partly.end(), b) == partly.end()) partly.push_back(b);
    return false;
}

// The body is null for scenery. isTrigger tells what the shape was built as, not what the
// component's field says now.
void PhysicsWorld::Impl::fillHit(RaycastHit& hit, ColliderSlot& c, const btVector3& point, const btVector3& normal,
                                 float distance) const {
    hit.point = toVec(point);
    hit.normal = toVec(normal);
    hit.distance = distance;
    hit.collider = c.collider;
    hit.body = c.body ? c.body->rb : nullptr;
    hit.object = &c.collider->object();
    hit.isTrigger = c.builtTrigger;
}

namespace {

// Runs `test(wrapper, childIndex)` for each child of the partly seen bodies that the
// query does see, with the child placed in the world as the compound places it.
template <class Test>
void testSeenChildren(PhysicsWorld::Impl& im, const QueryOptions& options, Test&& test) {
    // Has to run after the world query, because the list is filled while Bullet asks
    // needsCollision. The wrapper names the body as the collision object, so colliderOf can find
    // the collider from the child index. The list is emptied at the end for the next query.
    for (const BodySlot* b : im.partlySeen) {
        const btRigidBody& body = *b->body;
        const btCompoundShape& compound = *b->compound;
        for (std::size_t i = 0; i < b->solids.size(); ++i) {
            if (im.ignored(*b->solids[i], options)) continue;
            const int child = static_cast<int>(i);
            const btTransform pose = body.getWorldTransform() * compound.getChildTransform(child);
            const btCollisionObjectWrapper wrapper(nullptr, compound.getChildShape(child), &body, pose, -1, child);
            test(wrapper, child);
        }
    }
    im.partlySeen.clear();
}

// One ray through the world, keeping the nearest hit or every hit.
struct RayProbe final : btCollisionWorld::RayResultCallback {
    PhysicsWorld::Impl& im;
    const QueryOptions& options;
    btVector3 from, to;
    float length;
    // When set, each accepted hit is appended and the search is never narrowed; when null, only
    // the nearest hit is kept in best.
    std::vector<RaycastHit>* all = nullptr;
    RaycastHit best;
    bool found = false;
    int child = -1;  // the compound child tested on its own, which Bullet does not name

    RayProbe(PhysicsWorld::Impl& w, const QueryOptions& o, const btVector3& f, const btVector3& t, float len)
        : im(w), options(o), from(f), to(t), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return im.wantsNarrowPhase(*static_cast<const btCollisionObject*>(proxy->m_clientObject), options, im.partlySeen);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child index in m_triangleIndex. When a child is tested
        // alone there is no such info, and the index noted by run() is used.
        ColliderSlot* c = im.colliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : child);
        // Returning the unchanged fraction tells Bullet to carry on as if nothing had been hit.
        if (!c || im.ignored(*c, options) || (!options.includeTriggers && c->builtTrigger)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The normal is made to face back towards the start of the ray, whichever side of the
        // surface Bullet reported.
        if (normal.dot(to - from) > 0) normal = -normal;
        normal.safeNormalize();
        const btVector3 point = from.lerp(to, r.m_hitFraction);
        if (all) {
            RaycastHit h;
            im.fillHit(h, *c, point, normal, r.m_hitFraction * length);
            all->push_back(h);
            return m_closestHitFraction;
        }
        if (found && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        im.fillHit(best, *c, point, normal, r.m_hitFraction * length);
        found = true;
        m_collisionObject = r.m_collisionObject;
        // Lowering the fraction lets Bullet skip whatever lies further away. It also carries over
        // to the children tested afterwards, so they compete with the nearest hit found so far.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    // The world is searched first, which also collects the partly hidden bodies, and their visible
    // children follow with the same callback. The child index is set only around each single test,
    // so it cannot leak into another hit.
    void run(btCollisionWorld& world) {
        im.partlySeen.clear();
        world.rayTest(from, to, *this);
        const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
        testSeenChildren(im, options, [&](const btCollisionObjectWrapper& w, int index) {
            child = index;
            btCollisionWorld::rayTestSingleInternal(start, end, &w, *this);
            child = -1;
        });
    }
};

// A ball swept along a ray, nearest hit only.
struct SweepProbe final : btCollisionWorld::ConvexResultCallback {
    PhysicsWorld::Impl& im;
    const QueryOptions& options;
    btVector3 dir;
    float length;
    RaycastHit best;
    bool found = false;
    int child = -1;  // as in RayProbe

    SweepProbe(PhysicsWorld::Impl& w, const QueryOptions& o, const btVector3& d, float len)
        : im(w), options(o), dir(d), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return im.wantsNarrowPhase(*static_cast<const btCollisionObject*>(proxy->m_clientObject), options, im.partlySeen);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A shape the ball already overlaps at the start reports at (almost) zero.
        constexpr float kStartOverlap = 1e-4f;
        // The fraction is turned into a distance first, so the limit means the same for any sweep
        // length: on a 10 m sweep a fraction of 0.000001 is 0.00001 m and is dropped. A ball that
        // starts inside a wall can therefore still find what lies beyond.
        if (r.m_hitFraction * length < kStartOverlap) return m_closestHitFraction;
        ColliderSlot* c = im.colliderOf(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : child);
        if (!c || im.ignored(*c, options) || (!options.includeTriggers && c->builtTrigger)) return m_closestHitFraction;
        if (found && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (normal.dot(dir) > 0) normal = -normal;
        normal.safeNormalize();
        // Despite its name Bullet gives this point in world space. The distance is how far the
        // ball's center has traveled, not how far the touched point is from the start.
        im.fillHit(best, *c, r.m_hitPointLocal, normal, r.m_hitFraction * length);
        found = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    void run(btCollisionWorld& world, const btConvexShape& ball, const btTransform& start, const btTransform& end) {
        im.partlySeen.clear();
        world.convexSweepTest(&ball, start, end, *this);
        testSeenChildren(im, options, [&](const btCollisionObjectWrapper& w, int index) {
            child = index;
            btCollisionWorld::objectQuerySingleInternal(&ball, start, end, &w, *this, 0.f);
            child = -1;
        });
    }
};

// A ball standing still: every collider it overlaps, each once.
struct OverlapProbe final : btCollisionWorld::ContactResultCallback {
    PhysicsWorld::Impl& im;
    const QueryOptions& options;
    const btCollisionObject& ball;
    std::vector<Collider*>& found;

    OverlapProbe(PhysicsWorld::Impl& w, const QueryOptions& o, const btCollisionObject& b, std::vector<Collider*>& out)
        : im(w), options(o), ball(b), found(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != &ball && im.wantsNarrowPhase(*o, options, im.partlySeen);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports near misses within its contact margin.
        if (cp.getDistance() > 0.f) return 0.f;
        const bool ballFirst = w0->getCollisionObject() == &ball;
        const btCollisionObject* other = ballFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderSlot* c = im.colliderOf(other, ballFirst ? index1 : index0);
        note(c);
        return 0.f;
    }

    void note(ColliderSlot* c) {
        if (!c || im.ignored(*c, options) || (!options.includeTriggers && c->builtTrigger)) return;
        if (std::find(found.begin(), found.end(), c->collider) == found.end()) found.push_back(c->collider);
    }

    // The contact points of one compound child tested on its own.
    struct ChildResult final : btManifoldResult {
        OverlapProbe& probe;
        ColliderSlot* slot;
        ChildResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, OverlapProbe& p, ColliderSlot* c)
            : btManifoldResult(a, b), probe(p), slot(c) {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            if (depth <= 0.f) probe.note(slot);
        }
    };

    void run(btCollisionWorld& world) {
        im.partlySeen.clear();
        world.contactTest(const_cast<btCollisionObject*>(&ball), *this);
        const btCollisionObjectWrapper ballWrap(nullptr, ball.getCollisionShape(), &ball, ball.getWorldTransform(), -1, -1);
        testSeenChildren(im, options, [&](const btCollisionObjectWrapper& w, int index) {
            btCollisionAlgorithm* algorithm =
                world.getDispatcher()->findAlgorithm(&ballWrap, &w, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
            if (!algorithm) return;
            ChildResult result(&ballWrap, &w, *this, im.colliderOf(w.getCollisionObject(), index));
            algorithm->processCollision(&ballWrap, &w, world.getDispatchInfo(), &result);
            algorithm->~btCollisionAlgorithm();
            world.getDispatcher()->freeCollisionAlgorithm(algorithm);
        });
    }
};

// Turns a direction of any length into the two ends of a ray. Direction (0, 0, 4) with distance 10
// ends 10 along z, not 40. An infinite distance is cut to the maximum. A zero direction, a
// distance of zero or less, or NaN returns false and leaves the outputs as they were.
bool prepareRay(const Vec3& origin, const Vec3& direction, float maxDistance, btVector3& from, btVector3& to, float& length) {
    const float d = glm::length(direction);
    if (!(d > 1e-9f) || !(maxDistance > 0.f) || std::isnan(maxDistance)) return false;
    length = std::min(maxDistance, kMaxQueryDistance);
    from = toBt(origin);
    to = toBt(origin + direction / d * length);
    return true;
}

}  // namespace

void PhysicsWorld::Impl::testParticles() {
    // Each particle's path in this step is cast as a ray, so a fast particle cannot jump through a
    // thin wall between two steps. Triggers and the particle system's own object do not stop it.
    particleSeen.clear();
    for (ParticleSegments* src : particleSources) {
        if (!src->collidesNow()) continue;
        Object& system = src->particleObject();
        segments.clear();
        src->appendSegments(segments);
        QueryOptions opts;
        opts.includeTriggers = false;
        opts.ignore = &system;
        for (const auto& [a, b] : segments) {
            btVector3 from, to;
            float len = 0.f;
            // A particle that has not moved gives a segment of zero length, which is skipped here.
            if (!prepareRay(a, b - a, glm::length(b - a), from, to, len)) continue;
            RayProbe probe(*this, opts, from, to, len);
            probe.run(world);
            if (!probe.found) continue;
            // Both the collider's object and the object of its body are told, as with contacts.
            const Object* targets[2] = {probe.best.object, probe.best.body ? &probe.best.body->object() : nullptr};
            for (const Object* t : targets) {
                if (!t || (t == targets[0] && t != probe.best.object)) continue;
                const auto seen = std::make_pair(t, static_cast<const Object*>(&system));
                // One event per target and system in a step, however many particles hit. It also
                // keeps an object that holds both the collider and the body from being told twice.
                if (std::find(particleSeen.begin(), particleSeen.end(), seen) != particleSeen.end()) continue;
                particleSeen.push_back(seen);
                particleEvents.push_back(ParticleEvent{Ref<Object>(const_cast<Object*>(t)), Ref<Object>(&system)});
            }
        }
    }
}

void PhysicsWorld::physicsStep(Engine&, float dt) {
    Impl& im = *impl_;
    im.events.clear();
    im.jointEvents.clear();
    im.particleEvents.clear();
    im.checkFields();
    im.syncPoses();
    // Joints take hold at the pose game code gave the bodies just now.
    im.attachJoints();
    im.attachVehicles();
    im.updateVehicles(dt);
    if (im.needsStep()) {
        im.settleRidingTriggers();
        im.world.stepSimulation(dt, 0);
        im.worldTouched = false;
        im.restKinematicBodies();
    }
    im.writeBack();
    im.recordStepPoses();
    im.placeWheels();
    im.gatherPairs();
    im.checkJoints();
    im.testParticles();
}

void PhysicsWorld::afterPhysics(Engine& engine) { impl_->interpolateDrawnPoses(engine.clock().fixedAlpha); }

// --- notifications -------------------------------------------------------------------------

void PhysicsWorld::deliverPhysicsEvents(Engine& engine) {
    Impl& im = *impl_;
    Scene& scene = engine.scene();
    // Handlers may destroy or disable colliders while events are still waiting. The id check also
    // rejects a collider that was removed and added again since the event, as that one has a new
    // id.
    auto live = [](const Ref<Collider>& r, std::uint32_t id) -> Collider* {
        Collider* c = r.get();
        return c && c->slot_ && c->slot_->id == id && c->slot_->built ? c : nullptr;
    };
    auto bodyObjectOf = [](Collider& c) -> Object* {
        if (!c.slot_ || !c.slot_->body) return nullptr;
        Object* o = &c.slot_->body->rb->object();
        // Null when the body sits on the collider's own object, so that object hears about the
        // touch once and not twice.
        return o == &c.object() ? nullptr : o;
    };
    for (std::size_t i = 0; i < im.events.size(); ++i) {
        const Impl::Event& e = im.events[i];
        // Each event is told from both sides, and the check is repeated for the second because the
        // first side's handlers have run by then. If either collider is gone, the rest of the
        // event is dropped.
        for (int side = 0; side < 2; ++side) {
            Collider* self = live(side == 0 ? e.a : e.b, side == 0 ? e.idA : e.idB);
            Collider* other = live(side == 0 ? e.b : e.a, side == 0 ? e.idB : e.idA);
            if (!self || !other) break;
            Object* targets[2] = {&self->object(), bodyObjectOf(*self)};
            Object& otherObject = other->object();
            if (e.kind == Impl::EventKind::Enter || e.kind == Impl::EventKind::Exit) {
                TriggerContact tc;
                tc.other = &otherObject;
                tc.otherCollider = other;
                tc.otherTag = otherObject.tag();
                const TriggerPhase phase = e.kind == Impl::EventKind::Enter ? TriggerPhase::Enter : TriggerPhase::Exit;
                for (Object* t : targets)
                    if (t) scene.deliverTrigger(*t, phase, tc);
            } else {
                Contact c;
                c.other = &otherObject;
                c.otherCollider = other;
                c.otherTag = otherObject.tag();
                c.point = e.point;
                // Seen from the second side everything turns round, so each receiver gets a normal
                // pointing towards itself: (0, 1, 0) for a is (0, -1, 0) for b.
                c.normal = side == 0 ? e.normalForA : -e.normalForA;
                c.relativeVelocity = side == 0 ? e.relativeVelocityOfA : -e.relativeVelocityOfA;
                c.impulse = e.impulse;
                const ContactPhase phase = e.kind == Impl::EventKind::Begin  ? ContactPhase::Begin
                                           : e.kind == Impl::EventKind::Stay ? ContactPhase::Stay
                                                                              : ContactPhase::End;
                for (Object* t : targets)
                    if (t) scene.deliverContact(*t, phase, c);
            }
        }
    }
    im.events.clear();
    for (std::size_t i = 0; i < im.jointEvents.size(); ++i)
        if (Object* o = im.jointEvents[i].object.get()) scene.deliverJointBreak(*o, im.jointEvents[i].force);
    im.jointEvents.clear();
    for (std::size_t i = 0; i < im.particleEvents.size(); ++i) {
        Object* t = im.particleEvents[i].target.get();
        Object* s = im.particleEvents[i].system.get();
        // Both ends are looked up through their Refs again, so a hit is dropped if an earlier
        // handler removed the target or the particle system.
        if (t && s) scene.deliverParticleHit(*t, *s);
    }
    im.particleEvents.clear();
}

// --- queries -----------------------------------------------------------------------------

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           const QueryOptions& options) {
    Impl& im = *impl_;
    im.applyChanges();
    btVector3 from, to;
    float len = 0.f;
    if (!prepareRay(origin, direction, maxDistance, from, to, len)) return false;
    RayProbe probe(im, options, from, to, len);
    probe.run(im.world);
    if (probe.found) hit = probe.best;
    return probe.found;
}

int PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
                             const QueryOptions& options) {
    Impl& im = *impl_;
    hits.clear();
    im.applyChanges();
    btVector3 from, to;
    float len = 0.f;
    if (!prepareRay(origin, direction, maxDistance, from, to, len)) return 0;
    RayProbe probe(im, options, from, to, len);
    probe.all = &hits;
    probe.run(im.world);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->slot_->id < b.collider->slot_->id;
    });
    return static_cast<int>(hits.size());
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                              const QueryOptions& options) {
    Impl& im = *impl_;
    im.applyChanges();
    btVector3 from, to;
    float len = 0.f;
    if (!prepareRay(origin, direction, maxDistance, from, to, len)) return false;
    if (!(radius > 0.f)) return raycast(origin, direction, maxDistance, hit, options);
    btSphereShape ball(radius);
    btTransform start, end;
    start.setIdentity();
    end.setIdentity();
    start.setOrigin(from);
    end.setOrigin(to);
    SweepProbe probe(im, options, to - from, len);
    probe.run(im.world, ball, start, end);
    if (probe.found) hit = probe.best;
    return probe.found;
}

int PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                                const QueryOptions& options) {
    Impl& im = *impl_;
    colliders.clear();
    if (!(radius > 0.f) || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return 0;
    im.applyChanges();
    btSphereShape shape(radius);
    btCollisionObject ball;
    ball.setCollisionShape(&shape);
    ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapProbe probe(im, options, ball, colliders);
    probe.run(im.world);
    // In the order the colliders entered the world, whatever order Bullet met them in.
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider* a, const Collider* b) { return a->slot_->id < b->slot_->id; });
    return static_cast<int>(colliders.size());
}

void PhysicsWorld::syncTransforms() {
    impl_->applyChanges();
    impl_->syncPoses();
}

// --- engine system -------------------------------------------------------------------------

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->setGravity(g); }

void PhysicsWorld::addParticleSource(ParticleSegments* source) {
    // Null and repeated sources are ignored. Only the raw pointer is kept, so a source has to be
    // removed before it is destroyed.
    if (source && std::find(impl_->particleSources.begin(), impl_->particleSources.end(), source) == impl_->particleSources.end())
        impl_->particleSources.push_back(source);
}

void PhysicsWorld::removeParticleSource(ParticleSegments* source) { std::erase(impl_->particleSources, source); }

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->colliders.size()); }
// Counts the pairs found by the latest step, triggers included, less those whose collider has been
// removed since; gatherPairs has by then swapped them into previous.
int PhysicsWorld::touchCount() const { return static_cast<int>(impl_->previous.size()); }

void PhysicsWorld::sceneLoaded(Engine& engine, const nlohmann::json& settings) {
    Vec3 g{0.f, kDefaultGravityY, 0.f};
    if (settings.is_object() && settings.contains("gravity")) {
        const nlohmann::json& j = settings["gravity"];
        // Exactly three numbers are required, and the loop stops at the first that is not one.
        // Something like [0, -9.81] is reported in the log and the default gravity is used, so a
        // faulty setting does not stop the scene from loading.
        bool ok = j.is_array() && j.size() == 3;
        for (std::size_t i = 0; ok && i < 3; ++i) ok = j[i].is_number();
        if (ok) g = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        else engine.log().error("scene \"" + engine.sceneName() + "\": settings \"gravity\" must be [x, y, z] in m/s^2, found " + j.dump());
    }
    setGravity(g);
    // Components that went live before this world was added join it now.
    engine.scene().forEachObject([this](Object& o) {
        // Inactive objects and disabled components are left out. The world_ checks below keep
        // components that have already joined a world from being added by this pass.
        if (!o.activeInHierarchy()) return;
        for (const auto& comp : o.components()) {
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->world_) addCollider(*c);
            else if (auto* b = dynamic_cast<RigidBody*>(comp.get()); b && !b->world_) addBody(*b);
            else if (auto* j = dynamic_cast<Joint*>(comp.get()); j && !j->world_) addJoint(*j);
            else if (auto* v = dynamic_cast<VehicleController*>(comp.get()); v && !v->world_) addVehicle(*v);
        }
    });
}

}  // namespace bp
