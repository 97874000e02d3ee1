// PlayerDetect: the eye of a pursuing enemy, on a child of its EnemyAI. It swings its
// yaw from +Angle to -Angle about the direction it started with and back, one full
// swing every 2 / speed seconds of game time, and casts sight rays over the part of
// the sweep each frame passes (one along its forward direction at the end); when the first solid thing on the ray is the hero (tag
// "Player"), its EnemyAI has noticed him. Walls and vehicles in between hide him;
// trigger volumes and the enemy's own body do not. The sweep goes on after
// detection and after death.
// Scene fields:
//   Angle  half-width of the sweep, degrees of yaw. Default 70
//   speed  sweep rate: one swing there and back takes 2 / speed seconds. Default 2
//   Range  metres the sight ray reaches. Default 50
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class EnemyAI;
class Registry;

class PlayerDetect : public Component {
public:
    float Angle = 70.f;
    float speed = 2.f;
    float Range = 50.f;

    const Vec3& sweepStart() const { return pointA; }
    const Vec3& sweepEnd() const { return pointB; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    // The eye's angles at game time `sec`.
    Vec3 sweepAt(double sec) const;

    Vec3 pointA{0.f};
    Vec3 pointB{0.f};
    double lastSec_ = -1.0;  // game time of the last frame's sweep
    // Found once: a ragdoll may later move the eye's head out from under the enemy.
    Ref<EnemyAI> owner_;
};

}  // namespace bp
