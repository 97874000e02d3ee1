// NavAgent: walks its object over the navigation mesh to a destination, steering
// round walls and other agents (NavigationSystem moves it at the physics step;
// one far from every camera is moved every few steps and drawn in between). The
// object stands on the mesh (its position is the agent's feet, raised by
// baseOffset) and turns towards where it walks. Held still on its way for a
// second (by someone standing at a corner it turns), it squeezes past.
//
// The scene sets: speed (m/s, 3.5), acceleration (m/s^2, 8), angularSpeed
// (degrees per second, 120), stoppingDistance (m, 0: the agent stops this close to
// its destination, measured along its path), radius (m, 0.5), height (m, 2),
// baseOffset (m, 0), updateRotation (bool, true) and isStopped (bool, false).
//
// A destination off the mesh is taken to the nearest point of the mesh; one on
// another island (a roof the street does not reach) to the nearest point of the
// agent's own island. destination() reports the point the agent is really going to.
// While isStopped the agent holds still and leaves its object's transform to game
// code (a body that sinks); moving the object by hand puts the agent there. The
// object may carry a kinematic rigid body (it follows the transform), not a
// dynamic one: the agent, not physics, decides where the object stands.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class NavigationSystem;
class Registry;

class NavAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.f;
    float angularSpeed = 120.f;
    float stoppingDistance = 0.f;
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0.f;
    bool updateRotation = true;
    bool isStopped = false;

    ~NavAgent() override;

    // Returns false when the agent is not on a navigation mesh (disabled, no mesh
    // baked, or none near it) or nothing can be reached from where it stands. A
    // request the agent cannot take yet is kept: it walks there once it is on a
    // mesh (enabled again, or after a bake).
    bool setDestination(const Vec3& target);
    // The position of the first object of that name, for scripts and bindings
    // (which cannot pass a point); an unknown name is logged and changes nothing.
    void setDestinationTo(const std::string& objectName);
    void stop() { isStopped = true; }
    void resume() { isStopped = false; }
    // Forgets the destination; the agent stands where it is.
    void resetPath();
    // Puts the agent at the mesh point nearest to `position`; false when none.
    bool warp(const Vec3& position);

    // Queries, registered for scripts.
    // Metres left along the path to the destination (0 with none).
    float remainingDistance() const { return remaining_; }
    // True while the agent has a destination it has not reached.
    bool hasPath() const { return hasDestination_ && !arrived_; }
    // The path is still being worked out.
    bool pathPending() const { return pathPending_; }
    Vec3 velocity() const { return velocity_; }
    // The reachable point the agent is heading for (its position when it has none).
    Vec3 destination() const { return hasDestination_ ? destination_ : transform().position(); }
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavigationSystem;

    bool wantsToMove() const { return hasDestination_ && !isStopped && !arrived_; }

    NavigationSystem* system_ = nullptr;
    int crowdIndex_ = -1;
    // Requested and resolved destinations.
    Vec3 wanted_{0.f};
    Vec3 destination_{0.f};
    unsigned int destinationRef_ = 0;
    bool hasDestination_ = false;
    bool needsRoute_ = false;
    bool crowdHasTarget_ = false;
    bool arrived_ = false;
    bool pathPending_ = false;
    float remaining_ = 0.f;
    Vec3 velocity_{0.f};
    Vec3 lastWritten_{0.f};
    bool farWarned_ = false;
    // Stepping: a far agent is stepped only in its group's turn (dueNow_), and is
    // drawn behind its crowd position by lag_ times lagSteps_ / kFarStepEvery so
    // that it walks smoothly between its turns.
    bool far_ = false;
    bool dueNow_ = false;
    bool heldBack_ = false;  // out of the crowd's own update this step
    float viewMetres_ = 0.f;  // from the nearest viewpoint, at its group's last turn
    Vec3 before_{0.f};
    Vec3 lag_{0.f};
    int lagSteps_ = 0;
    float stepSeconds_ = 0.f;
    // Time spent held still on the way, and time left to squeeze past.
    float stuckSeconds_ = 0.f;
    float squeezeSeconds_ = 0.f;
};

}  // namespace bp
