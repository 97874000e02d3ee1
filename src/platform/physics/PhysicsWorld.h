// PhysicsWorld: the engine system that runs rigid-body physics for the scene, and
// answers ray and sphere casts. Add it once to the engine; the physics components
// find it themselves. Scene settings: "gravity": [x, y, z] in m/s^2 (default
// (0, -9.81, 0)).
//
//   stepping       each fixed step: apply changed fields and moved transforms, step
//                  the world, write dynamic bodies back to their objects, work out
//                  touches, test particle segments, check joints
//   notifications  in deliverPhysicsEvents: trigger enter/exit, then contact
//                  begin/lasting/end, then joint breaks, then particle hits
//   queries        raycast, raycastAll, sphereCast, overlapSphere
//
// Who hears what. A touch between two colliders is a trigger touch when either is a
// trigger, and needs a rigid body (kinematic or dynamic) on at least one side; any
// other touch is a contact and needs a dynamic body on at least one side. Colliders
// of one body never touch each other. Each notification goes to every component of
// the collider's object and, when the collider belongs to a body on another object
// above it, to that object's components too; it names the other collider's object.
// A contact begins in the step the two first touch, lasts (one notification per
// step) from the next step while they touch, and ends in the first step they no
// longer do. Notifications go out in a fixed order (by collider, in the order the
// colliders entered the world), and a callback may deactivate or destroy objects:
// notifications still queued for a collider that has left the world are dropped.
//
// Deactivating or destroying an object (or disabling a collider or body) takes its
// colliders out of the world at once: their touches end silently — no end or exit
// notification goes to either side — and if they come back still touching, the
// touch begins anew.
//
// Colliders and bodies that become live are built lazily, before the next physics
// step or query, at the pose their objects have then. Poses of existing static and
// kinematic colliders are taken at every step (and by syncTransforms()); a query
// between steps sees them where the last step left them. Scenery costs nothing
// while it stays put: the world listens to the objects its colliders and bodies sit
// on (Object::setPoseListener) and hears from the collider setters (which the
// registry's fields call), and looks only at what those told it of. A kinematic
// body that is not moved is not posed again, and sleeps as a dynamic one does;
// when every body sleeps and nothing changed, Bullet is not stepped at all (a step
// would change nothing), and lasting contacts are still told every step.
//
// Drawn motion. After each step the world keeps every body's pose at that step and
// the one before; once a frame (afterPhysics) it hands the body's object the pose
// between them at the clock's fixedAlpha (platform/core/DrawnPose.h), which the
// renderer and the follow camera read through Transform::drawn*. A body that game
// code put somewhere new starts its drawn motion there; its object's transform is
// always the simulated pose.
//
// Every buffer is kept and reused from step to step (the frame contract in
// platform/core/Engine.h). Results depend only on the inputs and the order things
// entered the world.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/ParticleSegments.h"

namespace bp {

class Collider;
class Joint;
class Object;
class RigidBody;
class VehicleController;

struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f, 1.f, 0.f};  // of the surface hit, facing the ray
    float distance = 0.f;
    Collider* collider = nullptr;
    RigidBody* body = nullptr;   // the body the collider moves with, or null
    Object* object = nullptr;    // the collider's object
    bool isTrigger = false;
};

struct QueryOptions {
    bool includeTriggers = true;
    // Colliders on this object or beneath it are not seen (the caller's own body).
    const Object* ignore = nullptr;
};

class PhysicsWorld : public EngineSystem, public ParticleHitTester {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr float kDefaultGravityY = -9.81f;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    // First collider along the ray within maxDistance (direction need not be unit).
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 const QueryOptions& options = {});
    // Every collider along the ray, nearest first; returns how many (hits is refilled).
    int raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
                   const QueryOptions& options = {});
    // First collider a ball of `radius` meets when swept along the ray. Colliders the
    // ball already overlaps where it starts are not reported, as with rays that start
    // inside a shape.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                    const QueryOptions& options = {});
    // Every collider a ball of `radius` at `center` overlaps or touches, in the order
    // they entered the world; returns how many (colliders is refilled). Unlike the
    // casts this sees the shapes the ball starts in: it is how a camera or a spawn
    // point tells that it stands inside a wall.
    int overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders,
                      const QueryOptions& options = {});

    // Builds what is waiting and takes the current pose of every static and
    // kinematic collider now instead of at the next step.
    void syncTransforms();

    // Particle systems that collide register here; the world tests their segments
    // every physics step. A source must be removed before it is destroyed.
    void addParticleSource(ParticleSegments* source) override;
    void removeParticleSource(ParticleSegments* source) override;

    // Counts for tests and tools.
    int bodyCount() const;
    int colliderCount() const;
    int touchCount() const;

    // The Bullet side, defined where only the physics layer sees it.
    struct Impl;

    // EngineSystem
    void physicsStep(Engine& engine, float dt) override;
    void deliverPhysicsEvents(Engine& engine) override;
    // Moves every body's drawn pose to the clock's fixedAlpha between its last two steps.
    void afterPhysics(Engine& engine) override;
    void sceneLoaded(Engine& engine, const nlohmann::json& settings) override;

private:
    friend class Collider;
    friend class RigidBody;
    friend class Joint;
    friend class VehicleController;

    // Called by the physics components as they go live and stop being live.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    // Called by the collider setters.
    void colliderReshaped(Collider& c);
    void colliderMaterialChanged(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void addVehicle(VehicleController& v);
    void removeVehicle(VehicleController& v);
    // Builds whatever is waiting; cheap when nothing is.
    void flush();

    std::unique_ptr<Impl> impl_;
};

}  // namespace bp
