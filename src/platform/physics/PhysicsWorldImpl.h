// Inside of the physics world: the Bullet objects behind each component and the
// buffers the steps reuse. Included only by the physics layer's own .cpp files;
// game code never sees a Bullet type.
//
//   conversions      our vectors and rotations to Bullet's and back
//   slots            ColliderSlot, BodySlot, JointSlot, VehicleSlot, ObjectWatch
//   PhysicsWorld::Impl (its Bullet world: MoversWorld.h)
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/DrawnPose.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MoversWorld.h"
#include "platform/physics/TriggerBallBox.h"
#include "platform/physics/PhysicsWorld.h"

namespace bp {
class Joint;
class ParticleSegments;
class RigidBody;
class VehicleController;
}  // namespace bp

namespace bp::physics_detail {

// --- conversions ----------------------------------------------------------------------

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// Below this a body counts as resting and uses its static friction (5 cm/s).
inline constexpr float kRestingSpeed = 0.05f;
// Contact points farther apart than this are near misses Bullet keeps for warm
// starting, not touches.
inline constexpr float kTouchSlop = 0.005f;
// A contact whose points lapse for up to this many steps while the two shapes stay
// within kContactReach of each other is the same contact going on: a car driven
// against another is pushed back by the solver and driven in again every second or
// so, and that is one crash, not one a second. A contact that comes apart for longer,
// or whose shapes move out of reach, ends as ever.
inline constexpr int kContactLapseSteps = 5;
inline constexpr float kContactReach = 0.05f;
// A body that moves farther than this in one step was put there, not carried:
// it is drawn at once at its new place rather than sliding there. Five metres a
// step is 250 m/s, far above anything that moves in the game (a thrown shield
// does 18 m/s).
inline constexpr float kDrawnSnapDistance = 5.f;
// How far ahead of a moving kinematic object the broadphase grows its box, as a share
// of the box's half size along each way it moves (MoversBroadphase). Bullet's default
// (none) keeps the box tight, so a car that moves a few centimetres leaves it in
// every step and the broadphase searches both trees for it again each time; a box
// half a size ahead lasts a car some twenty steps. Pairs may be found a little
// earlier; what touches is still the narrow phase's to say.
inline constexpr float kBroadphasePrediction = 0.5f;
// Rays and sweeps longer than this are cut (an "endless" ray would overflow the
// broadphase's AABB math).
inline constexpr float kMaxQueryDistance = 100000.f;

// --- slots -------------------------------------------------------------------------------

// What a Bullet collision object stands for; kept in its user index, with the
// slot in its user pointer.
enum Role : int { kRoleNone = 0, kRoleCollider = 1, kRoleBody = 2 };

struct BodySlot;
struct ObjectWatch;

struct ColliderSlot {
    Collider* collider = nullptr;
    std::uint32_t id = 0;           // order of entry into the world; orders pairs and notifications
    BodySlot* body = nullptr;       // the body it moves with, or null when static
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and triggers have an object of their own; a body's solid
    // colliders are children of its compound shape.
    std::unique_ptr<btCollisionObject> own;
    bool ownInWorld = false;
    int childIndex = -1;            // in the body's compound, for a solid collider of a body
    std::uint64_t lineage = 0;      // the ancestors its home was chosen among (see lineageOf)
    bool built = false;
    ObjectWatch* watch = nullptr;   // of its object
    // On the world's lists of what waits for the next flush.
    bool waitsForBuild = false;
    bool waitsForHome = false;
    bool waitsForCompare = false;   // a shape setter ran: compare with what was built
    bool justMoved = false;         // a body's trigger put somewhere new since the last step
    bool childMoved = false;        // a body's solid collider whose object moved, for the pose sync
    // What the shape was built from, to see changes.
    Collider::Shape builtShape = Collider::Shape::Box;
    Vec4 builtParams{0.f};
    Vec3 builtScale{1.f};
    Vec3 builtCenter{0.f};
    bool builtTrigger = false;
    // The pose last handed to Bullet: the shape's world pose for an own object, its
    // pose relative to the body for a compound child.
    Vec3 lastPos{0.f};
    Quat lastRot{1.f, 0.f, 0.f, 0.f};
    // A trigger riding on a body: its pose in the body's frame.
    Vec3 onBodyPos{0.f};
    Quat onBodyRot{1.f, 0.f, 0.f, 0.f};
    bool isTrigger() const { return builtTrigger; }
};

struct BodySlot {
    RigidBody* rb = nullptr;
    std::uint32_t id = 0;
    ObjectWatch* watch = nullptr;   // of its object
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderSlot*> solids;    // compound child i is solids[i]
    std::vector<ColliderSlot*> triggers;
    bool shapeDirty = true;
    bool inWorld = false;
    // Applied values of the component's fields.
    bool kinematic = false;
    bool gravity = true;
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.f;
    bool freeze = false;
    float friction = -1.f;
    float restitution = -1.f;
    // The object's pose as read back after the world last wrote it or took it.
    Vec3 lastPos{0.f};
    Quat lastRot{1.f, 0.f, 0.f, 0.f};
    // Drawn motion: the pose at the end of the step before the last (the last is
    // drawn.step*), the pose the current step started from, and whether game
    // code put the object somewhere new since the last step.
    DrawnPose drawn;
    Vec3 prevStepPos{0.f};
    Quat prevStepRot{1.f, 0.f, 0.f, 0.f};
    Vec3 startPos{0.f};
    Quat startRot{1.f, 0.f, 0.f, 0.f};
    bool teleported = false;
    bool stepped = false;           // drawn holds a step's poses and the object has it
    // Its object was moved (by game code or the write-back) since the step poses
    // were last recorded; a body that was not keeps the poses it had.
    bool movedSinceRecord = true;
    bool lastPoseCurrent = false;   // lastPos and lastRot are its object's pose now
    // In the pose sync running now: listed, and whether its own object moved.
    bool syncing = false;
    bool objectMoved = false;
    bool posed = false;             // kinematic: moved to a new pose for this step
};

// What the world knows of one object its colliders or a body sit on: it listens to
// the object's pose (Object::setPoseListener) and keeps it on the lists of what
// moved until the next shape check (scale, place in the tree) and pose sync.
struct ObjectWatch final : PoseListener {
    PhysicsWorld::Impl* world = nullptr;
    Object* object = nullptr;
    BodySlot* body = nullptr;                // a body on this object
    std::vector<ColliderSlot*> colliders;    // colliders on this object, in order of entry
    bool movedForShapes = false;
    bool movedForPoses = false;
    void poseChanged(Object& o) override;
};

struct JointSlot {
    Joint* joint = nullptr;
    BodySlot* a = nullptr;
    BodySlot* b = nullptr;          // null: held to the world
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    bool inWorld = false;
    bool everConnected = false;     // held another body once: with that body gone it holds nothing
    float lastForce = 0.f;
    float lastTorque = 0.f;
};

// Wheel rays that see neither the car itself nor trigger volumes.
struct VehicleRaycaster final : btVehicleRaycaster {
    btDynamicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
};

struct VehicleSlot {
    VehicleController* vc = nullptr;
    BodySlot* body = nullptr;
    VehicleRaycaster caster;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;
    bool inWorld = false;
    std::vector<Vec3> builtWheels;
    float builtRadius = 0.f;
    float builtRest = 0.f;
};

}  // namespace bp::physics_detail

namespace bp {

struct PhysicsWorld::Impl {
    using ColliderSlot = physics_detail::ColliderSlot;
    using BodySlot = physics_detail::BodySlot;
    using JointSlot = physics_detail::JointSlot;
    using VehicleSlot = physics_detail::VehicleSlot;
    using ObjectWatch = physics_detail::ObjectWatch;

    // Decides which pairs of broadphase proxies are worth a narrowphase test: the
    // rules of who hears what (see PhysicsWorld.h), so Bullet never works on a pair
    // nobody would be told about.
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    struct Pair {
        std::uint64_t key;          // contact bit (triggers first), then the two collider ids, lower first
        ColliderSlot* a;
        ColliderSlot* b;
        bool trigger;
        Vec3 point;
        Vec3 normalForA;            // from b towards a
        Vec3 relativeVelocityOfA;   // a's velocity minus b's
        float impulse;
        int lapsedSteps = 0;        // steps without a touching point, for a contact within reach
    };
    enum class EventKind : std::uint8_t { Enter, Exit, Begin, Stay, End };
    struct Event {
        EventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        std::uint32_t idA;
        std::uint32_t idB;
        Vec3 point;
        Vec3 normalForA;
        Vec3 relativeVelocityOfA;
        float impulse;
    };
    struct JointEvent {
        Ref<Object> object;
        float force;
    };
    struct ParticleEvent {
        Ref<Object> target;
        Ref<Object> system;
    };

    Impl();
    ~Impl();

    // --- structure
    void flush();
    void rehome(ColliderSlot& c);
    void waitForBuild(ColliderSlot& c);
    void waitForHome(ColliderSlot& c);
    ObjectWatch& watchObject(Object& o);
    void unwatchIfIdle(ObjectWatch& w);
    void buildCollider(ColliderSlot& c);
    void removeOwn(ColliderSlot& c);
    void rebuildBody(BodySlot& b);
    void removeBodyFromWorld(BodySlot& b);
    void addBodyToWorld(BodySlot& b);
    void applyBodyFields(BodySlot& b, bool force);
    void attachJoints();
    void attachVehicles();
    void detachJoint(JointSlot& j);
    void detachVehicle(VehicleSlot& v);
    void dropPairsOf(std::uint32_t colliderId);
    BodySlot* homeBodyOf(const Collider& c) const;
    void setGravity(const Vec3& g);

    // --- what changed
    void noteMoved(ObjectWatch& w);
    void compareShapes();
    void checkMovedShapes();
    // Before every step and query: what setters and moves changed, built again.
    void applyChanges();

    // --- stepping
    void checkFields();
    void syncPoses();
    void syncBody(BodySlot& b);
    void sortMoved();
    void syncChildren(BodySlot& b);
    void syncOwnPose(ColliderSlot& c);
    bool reposeOwn(ColliderSlot& c);
    void placeOnBody(ColliderSlot& c, const Vec3& bodyPos, const Quat& bodyRot);
    bool needsStep() const;
    void settleRidingTriggers();
    void restKinematicBodies();
    void wakeKinematicBodies();
    void writeBack();
    void recordStepPoses();
    void interpolateDrawnPoses(float alpha);
    void gatherPairs();
    void checkJoints();
    void updateVehicles(float dt);
    void placeWheels();
    void testParticles();

    // --- resolving Bullet objects back to our slots
    ColliderSlot* colliderOf(const btCollisionObject* o, int childIndex) const;
    bool ignored(const ColliderSlot& c, const QueryOptions& options) const;
    // How much of a body a query may see once its ignore rule is applied.
    enum class Seen { Whole, Nothing, Part };
    Seen seenOf(const BodySlot& b, const QueryOptions& options) const;
    // Whether a query's broadphase candidate goes on to the narrow phase; a body the
    // query sees only part of is kept back in `partly`, for its seen children to be
    // tested one by one.
    bool wantsNarrowPhase(const btCollisionObject& o, const QueryOptions& options,
                          std::vector<const BodySlot*>& partly) const;
    void fillHit(RaycastHit& hit, ColliderSlot& c, const btVector3& point, const btVector3& normal, float distance) const;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    physics_detail::MoversBroadphase broadphase{physics_detail::kBroadphasePrediction};
    btSequentialImpulseConstraintSolver solver;
    physics_detail::MoversWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Ball-box pairs with a trigger on either side (TriggerBallBox.h), in each order.
    physics_detail::TriggerBallBoxCreateFunc triggerBallBox{true}, triggerBoxBall{false};
    // Stands in for the shape of a body with no solid collider.
    btCompoundShape emptyShape{false, 0};
    // The other side of a joint held to the world.
    btRigidBody worldAnchor{0.f, nullptr, &emptyShape};

    Vec3 gravity{0.f, kDefaultGravityY, 0.f};
    std::uint32_t nextId = 1;
    bool dirty = false;          // something waits for flush()
    // Something in Bullet's world changed since the last step (built, removed, moved,
    // woken): the next step must run even if every body sleeps.
    bool worldTouched = true;
    bool sceneryMoved = false;   // in the pose sync running now
    // The body being written back: its own objects' moves are its, not game code's.
    const BodySlot* writingBack = nullptr;

    std::vector<std::unique_ptr<ColliderSlot>> colliders;  // in order of entry
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::unordered_map<const Object*, std::unique_ptr<physics_detail::ObjectWatch>> objectWatches;
    // What waits: objects moved since the last shape check and since the last pose
    // sync; colliders to build, to find a home for, to compare with their build.
    std::vector<physics_detail::ObjectWatch*> movedForShapes, movedForPoses;
    std::vector<ColliderSlot*> waitingBuild, waitingHome, waitingCompare;
    std::vector<BodySlot*> written;           // this step's write-back
    // The pose sync's work, in entry order.
    std::vector<BodySlot*> syncingBodies;
    std::vector<ColliderSlot*> syncingOwn;
    std::vector<std::unique_ptr<JointSlot>> joints;
    std::vector<std::unique_ptr<VehicleSlot>> vehicles;
    std::vector<ParticleSegments*> particleSources;

    std::vector<Pair> previous, current, lapsing;
    std::vector<Event> events;
    std::vector<JointEvent> jointEvents;
    std::vector<ParticleEvent> particleEvents;
    std::vector<std::pair<Vec3, Vec3>> segments;
    std::vector<std::pair<const Object*, const Object*>> particleSeen;
    std::vector<RaycastHit> scratchHits;
    std::vector<const BodySlot*> partlySeen;  // of the query running now
};

}  // namespace bp
