/*
 * Holds a walking object's request: where it was asked to go, whether a route is still owed and
 * whether it has arrived. Enabling finds the engine's navigation system and attaches the agent to
 * it; routing and placing are left to that system, and the code here turns its answers into flags.
 * A destination set while the agent is off the mesh stays recorded with the route still owed.
 */
#include "platform/nav/NavAgent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/nav/NavigationSystem.h"

namespace bp {

// onDisable sets system_ to null, so an agent disabled before its destruction is not detached
// twice.
NavAgent::~NavAgent() {
    if (system_) system_->detach(*this);
}

void NavAgent::onEnable() {
    system_ = engine().system<NavigationSystem>();
    if (system_) {
        system_->attach(*this);
    } else if (!farWarned_) {
        engine().log().warning("NavAgent on \"" + object().name() + "\": the engine has no NavigationSystem; it stays put");
        // One warning per agent, however often it is enabled again.
        farWarned_ = true;
    }
}

void NavAgent::onDisable() {
    if (system_) system_->detach(*this);
    system_ = nullptr;
    velocity_ = Vec3(0.f);
}

bool NavAgent::setDestination(const Vec3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) return false;
    // Enemies ask every frame; the same target again costs nothing.
    if (hasDestination_ && !needsRoute_ && crowdIndex_ >= 0 && glm::distance(target, wanted_) < 1e-3f) return true;
    // The raw request is kept apart from destination_, so the repeat test above compares like with
    // like even when the goal was moved onto the mesh.
    wanted_ = target;
    hasDestination_ = true;
    needsRoute_ = true;
    if (!system_ || crowdIndex_ < 0) {
        // Kept for when the agent is on a mesh (enabled, or after a bake).
        arrived_ = false;
        return false;
    }
    // Both are read before route() runs, because the hold test below needs the old goal.
    const bool wasThere = arrived_;
    const Vec3 before = destination_;
    if (!system_->route(*this)) {
        hasDestination_ = false;
        arrived_ = false;
        return false;
    }
    // Standing at the destination already: a target that barely moved (a hero
    // idling in front of the enemy) does not start it walking again.
    const float holdRadius = std::max(stoppingDistance, 0.05f);
    // baseOffset is taken off to compare feet with the goal. With stoppingDistance 2, an arrived
    // agent 1.5 m from a goal that moved 0.5 m stays put; a goal that moved 3 m sets it walking.
    arrived_ = wasThere && glm::distance(destination_, transform().position() - Vec3(0.f, baseOffset, 0.f)) <= holdRadius &&
               glm::distance(before, destination_) < holdRadius;
    pathPending_ = !arrived_;
    return true;
}

void NavAgent::setDestinationTo(const std::string& objectName) {
    Object* target = scene().find(objectName);
    if (!target) {
        engine().log().warning("NavAgent on \"" + object().name() + "\": no object named \"" + objectName + "\" to go to");
        return;
    }
    setDestination(target->transform().position());
}

// crowdIndex_ is left alone, so the agent stays on the mesh.
void NavAgent::resetPath() {
    hasDestination_ = false;
    needsRoute_ = false;
    arrived_ = false;
    pathPending_ = false;
    remaining_ = 0.f;
}

bool NavAgent::warp(const Vec3& position) {
    if (!system_) return false;
    return system_->place(*this, position);
}

void NavAgent::reflect(Registry& registry) {
    registry.add<NavAgent>("NavAgent")
        .field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("baseOffset", &NavAgent::baseOffset)
        .field("updateRotation", &NavAgent::updateRotation)
        .field("isStopped", &NavAgent::isStopped)
        .op("stop", &NavAgent::stop)
        .op("resume", &NavAgent::resume)
        .op("resetPath", &NavAgent::resetPath)
        .op("setDestinationTo", &NavAgent::setDestinationTo)
        .op("remainingDistance", &NavAgent::remainingDistance)
        .op("hasPath", &NavAgent::hasPath)
        .op("pathPending", &NavAgent::pathPending)
        .op("velocity", &NavAgent::velocity)
        .op("destination", &NavAgent::destination)
        .op("isOnNavMesh", &NavAgent::isOnNavMesh);
}

}  // namespace bp
