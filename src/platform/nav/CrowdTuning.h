// How the crowd is asked to steer, shared by the nav sources and the benchmark
// that holds them against a bare dtCrowd (game code never includes this: it pulls
// in Detour).
//
// Two kinds of agent:
//   near  within kNearMetres of where the player watches from (or every agent when
//         nobody says where that is): stepped by Detour's crowd every physics
//         step, avoidance of Detour's medium quality (22 velocity samples instead
//         of its default 75) while the agent is on course to meet a neighbour or
//         a wall (otherwise the sampling would pick the velocity it wants
//         anyway), the corridor's straight-line shortcut tried every 4th step.
//   far   beyond: stepped every kFarStepEvery steps with that much time at once
//         (drawn in between), by a lighter step of their own (FarSteering.h):
//         straight at their corners, low-quality avoidance (11 samples) only
//         while on course to meet a neighbour, a shorter look for neighbours
//         and walls. They sit the crowd's own update out, in its neighbour grid
//         only when within reach of a near agent.
// An agent that does not steer (no destination, stopped, on its final straight
// stretch) samples no velocities at all: the crowd's separation and collision
// passes still keep it clear of the others. One that has stood stuck for a
// second (avoidance and separation can hold it still by a corner where someone
// stands) squeezes past for a second, the collision pass alone keeping it off the
// others, as people in a crowd do.
#pragma once

#include <algorithm>

#include <recastnavigation/DetourCrowd.h>

namespace bp::nav_detail {

enum class CrowdTier : unsigned char { Near = 0, Far = 1 };

// The crowd's neighbour grid and placement box are sized from this; agents may
// be smaller.
inline constexpr float kCrowdMaxAgentRadius = 2.f;
inline constexpr int kFarStepEvery = 4;
// An agent becomes far beyond kFarMetres and near again within kNearMetres, so
// one walking along the line does not switch every step.
inline constexpr float kNearMetres = 30.f;
inline constexpr float kFarMetres = 34.f;
// A far agent within reach of a near one (kFarMetres from a viewpoint plus how
// far near ones look for neighbours, plus this for the walk between turns) stays
// in the crowd's neighbour grid while it steps the near ones.
inline constexpr float kBorderMarginMetres = 2.f;
inline constexpr int kNearShortcutEverySteps = 4;
inline constexpr int kFarShortcutEveryTurns = 2;

// The avoidance slot (dtCrowd has DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS) of each tier.
inline dtObstacleAvoidanceParams avoidanceParams(CrowdTier tier) {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = tier == CrowdTier::Near ? 2 : 1;
    return p;
}

inline void setAvoidanceSlots(dtCrowd& crowd) {
    for (CrowdTier t : {CrowdTier::Near, CrowdTier::Far}) {
        const dtObstacleAvoidanceParams p = avoidanceParams(t);
        crowd.setObstacleAvoidanceParams(static_cast<int>(t), &p);
    }
}

struct CrowdAgentShape {
    float radius = 0.5f;
    float height = 2.f;
    float maxAcceleration = 8.f;
    float maxSpeed = 3.5f;
};

// Whether the agent at crowd index `index` tries the corridor's shortcut (a ray
// along it) in physics step `step`: by the next try it has walked a few
// centimetres, and the corners it steers by are worked out every step anyway.
inline bool shortcutDue(CrowdTier tier, unsigned step, int index) {
    const unsigned i = static_cast<unsigned>(index);
    if (tier == CrowdTier::Near) return (step + i) % kNearShortcutEverySteps == 0;
    return (step / kFarStepEvery + i) % kFarShortcutEveryTurns == 0;
}

// How an agent walking to a destination picks its velocity.
enum class Steering : unsigned char {
    None,     // standing, or on its final straight stretch: straight along the corridor
    Avoid,    // samples velocities round its neighbours and the walls
    Squeeze,  // stuck: straight on, not kept off its neighbours either
};

// `shortcut`: the agent tries the corridor's shortcut this step.
inline dtCrowdAgentParams agentParams(const CrowdAgentShape& s, CrowdTier tier, Steering steering, bool shortcut) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, s.radius);
    p.height = std::max(0.01f, s.height);
    p.maxAcceleration = std::max(0.f, s.maxAcceleration);
    p.maxSpeed = std::max(0.f, s.maxSpeed);
    p.collisionQueryRange = p.radius * (tier == CrowdTier::Near ? 8.f : 6.f);
    p.pathOptimizationRange = p.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (steering != Steering::Squeeze) p.updateFlags |= DT_CROWD_SEPARATION;
    if (steering == Steering::Avoid) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (shortcut) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType = static_cast<unsigned char>(tier);
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

}  // namespace bp::nav_detail
