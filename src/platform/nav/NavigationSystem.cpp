// The crowd side of navigation:
//   baking       sceneLoaded / rebuild: settings, geometry, mesh, a fresh crowd
//   agents       attach / detach / place: crowd slots follow enabled NavAgents
//   routing      route: destination -> reachable point on the agent's island
//   stepping     physicsStep: teleports, targets, braking, crowd update, write-back
#include "platform/nav/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/nav/CrowdTuning.h"
#include "platform/nav/FarSteering.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshImpl.h"

namespace bp {

using nav_detail::CrowdTier;
using nav_detail::Steering;
using nav_detail::fromDt;
using nav_detail::kFarStepEvery;
using nav_detail::toDt;

static_assert(std::is_same_v<dtPolyRef, unsigned int>, "NavAgent keeps polygon references as unsigned int");

namespace {

constexpr int kInitialCrowdSize = 64;
// Closer than this to the destination counts as there when stoppingDistance is 0.
constexpr float kArrivalMetres = 0.05f;
// An object moved by more than this since the agent last placed it was moved by
// game code, and the agent follows. Above the jitter a resting body picks up.
constexpr float kTeleportMetres = 0.02f;
constexpr float kTurnMinSpeed = 0.1f;
// Facing the way it walks to within this, an agent is not turned (most steps of
// a walk, and every step of a far agent between its turns once it faces on).
constexpr float kFacingDegrees = 0.01f;
const float kFacingSine = std::sin(glm::radians(kFacingDegrees));
constexpr float kFinalStretchMetres = 3.f;
// Below this share of the speed the crowd's own slow-down is no longer undone.
constexpr float kMinCrowdSlowDown = 0.05f;
// Slower than this share of its speed for kStuckSeconds, with more than
// kStuckMinLeftMetres still to go, an agent is stuck and squeezes past for
// kSqueezeSeconds.
constexpr float kStuckSpeedShare = 0.1f;
constexpr float kStuckMinLeftMetres = 0.5f;
constexpr float kStuckSeconds = 1.f;
constexpr float kSqueezeSeconds = 1.f;

// The upright rotation that faces `dir` (unit, in x and z): the turn about up of
// atan2(x, z), from its half-angle's cosine and sine.
Quat yawFacing(Vec2 dir) {
    const float c = std::sqrt(std::max(0.f, (1.f + dir.y) * 0.5f));
    const float s = std::copysign(std::sqrt(std::max(0.f, (1.f - dir.y) * 0.5f)), dir.x);
    return Quat(c, 0.f, s, 0.f);
}

bool sameBoxes(const std::vector<NavBox>& a, const std::vector<NavBox>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].walkable != b[i].walkable) return false;
        if (glm::any(glm::greaterThan(glm::abs(a[i].center - b[i].center), Vec3(1e-4f)))) return false;
        if (glm::any(glm::greaterThan(glm::abs(a[i].halfExtents - b[i].halfExtents), Vec3(1e-4f)))) return false;
        if (std::fabs(glm::dot(a[i].rotation, b[i].rotation)) < 1.f - 1e-6f) return false;
    }
    return true;
}

}  // namespace

struct NavigationSystem::Impl {
    dtCrowd* crowd = nullptr;
    int capacity = 0;
    std::vector<NavAgent*> slots;  // by crowd index
    // The time each group of far agents has waited for its turn.
    float farWaited[kFarStepEvery] = {};
    nav_detail::FarSteering farSteering;
    std::vector<int> farDue;  // crowd indices, this step

    ~Impl() { dtFreeCrowd(crowd); }

    void reset() {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        capacity = 0;
        slots.clear();
        farSteering.clear();
    }

    bool make(nav_detail::MeshData& mesh, int size) {
        reset();
        crowd = dtAllocCrowd();
        if (!crowd || !crowd->init(size, nav_detail::kCrowdMaxAgentRadius, mesh.mesh)) {
            reset();
            return false;
        }
        nav_detail::setAvoidanceSlots(*crowd);
        capacity = size;
        slots.assign(static_cast<std::size_t>(size), nullptr);
        return true;
    }

    static dtCrowdAgentParams params(const NavAgent& a, float maxSpeed, Steering steering = Steering::None, bool shortcut = true) {
        const nav_detail::CrowdAgentShape shape{a.radius, a.height, a.acceleration, maxSpeed};
        return nav_detail::agentParams(shape, a.far_ ? CrowdTier::Far : CrowdTier::Near, steering, shortcut);
    }

    // An agent held still on its way for a while squeezes past for a while.
    static void noteProgress(NavAgent& a, const dtCrowdAgent& ag) {
        const bool onTheWay = a.crowdHasTarget_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
                              a.remaining_ > a.stoppingDistance + kStuckMinLeftMetres;
        if (!onTheWay || glm::length(a.velocity_) >= kStuckSpeedShare * a.speed) {
            a.stuckSeconds_ = 0.f;
            return;
        }
        a.stuckSeconds_ += a.stepSeconds_;
        if (a.stuckSeconds_ < kStuckSeconds) return;
        a.stuckSeconds_ = 0.f;
        a.squeezeSeconds_ = kSqueezeSeconds;
    }

    // The crowd's own update, of the near agents only. The far ones sit it out.
    // Those a near one might meet (within `borderMetres` of a viewpoint), and
    // those a path is being found for, are marked off-mesh, the state Detour
    // gives an agent it carries along an off-mesh link itself: the crowd leaves
    // them where they stand, and since they stay in its neighbour grid, the near
    // agents still steer round them. The others are out of its sight for the
    // update (inactive), so its passes over its agents cover only those that
    // matter to it.
    void updateNear(float dt, float borderMetres) {
        for (NavAgent* a : slots) {
            if (!a) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            a->heldBack_ = a->far_ && ag->state == DT_CROWDAGENT_STATE_WALKING;
            if (!a->heldBack_) continue;
            if (a->viewMetres_ < borderMetres || pathBeingFound(*ag)) ag->state = DT_CROWDAGENT_STATE_OFFMESH;
            else ag->active = false;
        }
        crowd->update(dt, nullptr);
        for (NavAgent* a : slots) {
            if (!a || !a->heldBack_) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
            ag->active = true;
        }
    }

    static bool pathBeingFound(const dtCrowdAgent& ag) {
        return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
               ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    }
};

NavigationSystem::NavigationSystem(GeometrySource source) : source_(std::move(source)), impl_(std::make_unique<Impl>()) {}

NavigationSystem::~NavigationSystem() {
    for (NavAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdIndex_ = -1;
    }
}

int NavigationSystem::agentCount() const {
    int n = 0;
    for (const NavAgent* a : impl_->slots) n += a != nullptr;
    return n;
}

bool NavigationSystem::isFar(const NavAgent& agent) const { return agent.system_ == this && agent.far_; }

int NavigationSystem::farAgentCount() const {
    int n = 0;
    for (const NavAgent* a : impl_->slots) n += a && a->far_;
    return n;
}

// --- baking -------------------------------------------------------------------

void NavigationSystem::sceneLoaded(Engine& engine, const nlohmann::json& settings) {
    settings_ = NavBakeSettings{};
    const std::string where = "scene \"" + engine.sceneName() + "\": settings \"navigation\"";
    if (settings.is_object() && settings.contains("navigation")) {
        const nlohmann::json& nav = settings["navigation"];
        if (!nav.is_object()) {
            engine.log().error(where + ": expected an object, found " + std::string(nav.type_name()));
        } else {
            struct Key { const char* name; float* value; };
            const Key keys[] = {{"agentRadius", &settings_.agentRadius}, {"agentHeight", &settings_.agentHeight},
                                {"maxClimb", &settings_.maxClimb},       {"maxSlope", &settings_.maxSlope},
                                {"cellSize", &settings_.cellSize}};
            for (auto it = nav.begin(); it != nav.end(); ++it) {
                const Key* k = nullptr;
                for (const Key& c : keys)
                    if (it.key() == c.name) k = &c;
                if (!k) {
                    engine.log().warning(where + ": unknown key \"" + it.key() + "\" ignored");
                } else if (!it.value().is_number()) {
                    engine.log().error(where + ": \"" + it.key() + "\" must be a number, found " +
                                       std::string(it.value().type_name()) + "; the default is used");
                } else {
                    *k->value = it.value().get<float>();
                }
            }
        }
    }
    bakeFromScene(engine);
    recheckGeometry_ = true;
}

void NavigationSystem::sceneUnloading(Engine&) {
    for (NavAgent* a : agents_) a->crowdIndex_ = -1;
    impl_->reset();
    mesh_.clear();
    bakedBoxes_.clear();
    recheckGeometry_ = false;
}

bool NavigationSystem::rebuild(Engine& engine) { return bakeFromScene(engine); }

bool NavigationSystem::bakeFromScene(Engine& engine) {
    for (NavAgent* a : agents_) a->crowdIndex_ = -1;
    impl_->reset();
    bakedBoxes_.clear();
    if (source_) source_(engine, bakedBoxes_);
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t key = NavMeshCache::keyFor(bakedBoxes_, settings_);
    std::string why;
    meshFromCache_ = cache_.load(key, mesh_, why) == NavMeshCache::Lookup::Loaded;
    if (!why.empty()) engine.log().warning("navigation: cached mesh " + why + "; baking it again");
    const NavBakeStats& s = mesh_.stats();
    char line[200];
    if (meshFromCache_) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::snprintf(line, sizeof line, "navigation: %d polygons in %d tiles, %d islands, from %zu colliders read from the cache in %.1f ms",
                      s.polygons, s.tiles, s.islands, bakedBoxes_.size(), ms);
    } else {
        std::string error;
        if (!mesh_.bake(bakedBoxes_, settings_, error)) {
            engine.log().error("navigation: scene \"" + engine.sceneName() + "\": " + error);
            return false;
        }
        if (!cache_.store(key, mesh_, error)) engine.log().warning("navigation: the baked mesh is not cached: " + error);
        std::snprintf(line, sizeof line, "navigation: baked %d polygons in %d tiles, %d islands, from %zu colliders in %.1f ms",
                      s.polygons, s.tiles, s.islands, bakedBoxes_.size(), s.milliseconds);
    }
    engine.log().write(line);
    if (mesh_.empty()) return true;
    if (!impl_->make(*mesh_.data(), std::max(kInitialCrowdSize, static_cast<int>(agents_.size()) * 2))) {
        engine.log().error("navigation: the crowd could not be set up");
        return false;
    }
    for (NavAgent* a : agents_) attach(*a);
    return true;
}

// --- agents -------------------------------------------------------------------

void NavigationSystem::attach(NavAgent& a) {
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
    a.system_ = this;
    a.crowdIndex_ = -1;
    a.crowdHasTarget_ = false;
    a.far_ = false;
    a.lagSteps_ = 0;
    a.stuckSeconds_ = 0.f;
    a.squeezeSeconds_ = 0.f;
    if (!impl_->crowd || mesh_.empty()) return;

    const Vec3 feet = a.transform().position() - Vec3(0.f, a.baseOffset, 0.f);
    Vec3 onMesh;
    if (!mesh_.data()->nearest(feet, NavMesh::generousExtents(), onMesh)) {
        if (!a.farWarned_)
            a.engine().log().warning("NavAgent on \"" + a.object().name() + "\": no navigation mesh below it; it stays put");
        a.farWarned_ = true;
        return;
    }
    if (glm::distance(onMesh, feet) > 1.f && !a.farWarned_) {
        char line[160];
        std::snprintf(line, sizeof line, "NavAgent on \"%s\": %.1f m from the navigation mesh, placed on it",
                      a.object().name().c_str(), glm::distance(onMesh, feet));
        a.engine().log().warning(line);
        a.farWarned_ = true;
    }
    float p[3];
    toDt(onMesh, p);
    dtCrowdAgentParams params = Impl::params(a, a.speed);
    int idx = impl_->crowd->addAgent(p, &params);
    if (idx < 0) {
        // Full: a crowd twice the size, with everyone put back where they are.
        const int size = impl_->capacity * 2;
        std::vector<NavAgent*> others;
        for (NavAgent* o : impl_->slots)
            if (o) others.push_back(o);
        for (NavAgent* o : others) o->crowdIndex_ = -1;
        if (!impl_->make(*mesh_.data(), size)) return;
        for (NavAgent* o : others) attach(*o);
        idx = impl_->crowd->addAgent(p, &params);
        if (idx < 0) return;
    }
    impl_->slots[static_cast<std::size_t>(idx)] = &a;
    a.crowdIndex_ = idx;
    const Vec3 placed = fromDt(impl_->crowd->getAgent(idx)->npos) + Vec3(0.f, a.baseOffset, 0.f);
    a.transform().setPosition(placed);
    a.lastWritten_ = placed;
    if (a.hasDestination_) a.needsRoute_ = true;
}

void NavigationSystem::detach(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && impl_->crowd) {
        impl_->crowd->removeAgent(a.crowdIndex_);
        impl_->slots[static_cast<std::size_t>(a.crowdIndex_)] = nullptr;
    }
    a.crowdIndex_ = -1;
    a.crowdHasTarget_ = false;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

bool NavigationSystem::place(NavAgent& a, const Vec3& position) {
    dtCrowd* crowd = impl_->crowd;
    if (!crowd || a.crowdIndex_ < 0) return false;
    const Vec3 feet = position - Vec3(0.f, a.baseOffset, 0.f);
    Vec3 onMesh;
    if (!mesh_.data()->nearest(feet, NavMesh::generousExtents(), onMesh)) {
        a.lastWritten_ = position;  // nowhere to go: leave it, and do not ask again every step
        return false;
    }
    const int i = a.crowdIndex_;
    crowd->removeAgent(i);
    impl_->slots[static_cast<std::size_t>(i)] = nullptr;
    a.far_ = false;
    a.lagSteps_ = 0;
    float p[3];
    toDt(onMesh, p);
    const dtCrowdAgentParams params = Impl::params(a, a.speed);
    // The slot just freed (or a lower one) is taken again, so a pass over the
    // slots never meets this agent twice.
    const int j = crowd->addAgent(p, &params);
    a.crowdIndex_ = j;
    a.crowdHasTarget_ = false;
    if (j < 0) return false;
    impl_->slots[static_cast<std::size_t>(j)] = &a;
    const Vec3 placed = onMesh + Vec3(0.f, a.baseOffset, 0.f);
    a.transform().setPosition(placed);
    a.lastWritten_ = placed;
    if (a.hasDestination_) a.needsRoute_ = true;
    return true;
}

// --- routing ------------------------------------------------------------------

bool NavigationSystem::route(NavAgent& a) {
    if (a.crowdIndex_ < 0 || !impl_->crowd) return false;
    const nav_detail::MeshData& m = *mesh_.data();
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
    const int island = m.islandOf(ag->corridor.getFirstPoly());
    Vec3 point;
    dtPolyRef ref = m.nearest(a.wanted_, NavMesh::generousExtents(), point);
    if (!ref || m.islandOf(ref) != island) ref = m.nearestOnIsland(a.wanted_, island, point);
    if (!ref) return false;
    a.destination_ = point;
    a.destinationRef_ = ref;
    a.needsRoute_ = false;
    a.crowdHasTarget_ = false;
    return true;
}

// --- stepping -----------------------------------------------------------------
//
// Near agents are stepped every step, by the crowd's own update. Far ones are
// split into kFarStepEvery groups by crowd index; one group is stepped a step,
// with the time it waited, by FarSteering after that update, and an agent changes
// kind only in its group's turn, so its crowd time always matches the game's.

void NavigationSystem::physicsStep(Engine& engine, float dt) {
    recheckGeometry(engine);
    if (!impl_->crowd) return;
    viewpoints_.clear();
    if (viewpointSource_) viewpointSource_(engine, viewpoints_);
    const int phase = static_cast<int>(stepCount_ % kFarStepEvery);
    for (float& w : impl_->farWaited) w += dt;

    for (NavAgent* a : impl_->slots)
        if (a) prepareAgent(*a, phase, dt);
    stepCrowd(phase, dt);
    for (NavAgent* a : impl_->slots) {
        if (!a) continue;
        writeBack(*a, dt);
        chooseTier(*a, phase);
    }
    impl_->farWaited[phase] = 0.f;
    ++stepCount_;
}

void NavigationSystem::recheckGeometry(Engine& engine) {
    if (!recheckGeometry_) return;
    // Start-ups have run by the first step; a level that switched its floors or
    // obstacles on there gets the mesh it needs.
    recheckGeometry_ = false;
    if (!source_) return;
    source_(engine, scratchBoxes_);
    if (!sameBoxes(scratchBoxes_, bakedBoxes_)) bakeFromScene(engine);
}

void NavigationSystem::prepareAgent(NavAgent& a, int phase, float dt) {
    a.dueNow_ = false;
    if (!takeGameRequests(a)) return;
    a.dueNow_ = !a.far_ || a.crowdIndex_ % kFarStepEvery == phase;
    if (!a.dueNow_) return;
    a.before_ = fromDt(impl_->crowd->getAgent(a.crowdIndex_)->npos);
    a.stepSeconds_ = a.far_ ? impl_->farWaited[phase] : dt;
    a.squeezeSeconds_ = std::max(0.f, a.squeezeSeconds_ - a.stepSeconds_);
    setStepParams(a);
}

bool NavigationSystem::takeGameRequests(NavAgent& a) {
    dtCrowd* crowd = impl_->crowd;
    // Moved by game code since the last step: start from there.
    const Vec3 pos = a.transform().position();
    if (!a.isStopped && glm::distance(pos, a.lastWritten_) > kTeleportMetres) {
        place(a, pos);
        if (a.crowdIndex_ < 0) return false;
    }
    if (a.needsRoute_ && !route(a)) {
        a.needsRoute_ = false;
        a.hasDestination_ = false;
    }
    const bool wantMove = a.wantsToMove();
    if (wantMove && !a.crowdHasTarget_) {
        float t[3];
        toDt(a.destination_, t);
        a.crowdHasTarget_ = crowd->requestMoveTarget(a.crowdIndex_, a.destinationRef_, t);
    } else if (!wantMove && a.crowdHasTarget_) {
        crowd->resetMoveTarget(a.crowdIndex_);
        a.crowdHasTarget_ = false;
    }
    if (!wantMove) {
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        dtVset(ag->vel, 0.f, 0.f, 0.f);
        dtVset(ag->nvel, 0.f, 0.f, 0.f);
        dtVset(ag->dvel, 0.f, 0.f, 0.f);
    }
    return true;
}

float NavigationSystem::brakingSpeed(const NavAgent& a) const {
    // Brake at the agent's acceleration so as to come to rest at the stopping
    // distance, and never past it within one step. The crowd itself scales speed
    // by distance / (2 radius) near the goal, which alone makes the last few
    // centimetres a long creep; the speed asked for undoes that scale, so the
    // braking curve is what the agent walks.
    const dtCrowdAgent& ag = *impl_->crowd->getAgent(a.crowdIndex_);
    if (!a.wantsToMove() || a.acceleration <= 0.f || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return a.speed;
    const float dt = a.stepSeconds_;
    const float left = std::max(0.f, a.remaining_ - a.stoppingDistance);
    float speed = std::min({a.speed, std::sqrt(2.f * a.acceleration * left) + a.acceleration * dt,
                            std::max(left, kArrivalMetres) / dt});
    if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float slowDown = 2.f * ag.params.radius;
        const float toEnd = dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]);
        speed /= std::clamp(toEnd / slowDown, kMinCrowdSlowDown, 1.f);
    }
    return speed;
}

void NavigationSystem::setStepParams(NavAgent& a) {
    dtCrowd* crowd = impl_->crowd;
    const dtCrowdAgent& ag = *crowd->getAgent(a.crowdIndex_);
    // On the last straight stretch the avoidance would brake for the mesh's
    // edge behind the destination (a destination by a wall, or the nearest
    // point of an island is always there) and creep the final metres; the
    // corridor keeps the agent on the mesh without it.
    const bool finalStretch = ag.ncorners == 1 && (ag.cornerFlags[0] & DT_STRAIGHTPATH_END) && a.remaining_ < kFinalStretchMetres;
    // A near agent samples its velocity only while it is on course to meet a
    // neighbour or a wall (a far one decides that in its own step).
    const bool meets = a.far_ || nav_detail::onCollisionCourse(*crowd, ag, true);
    const Steering steering = !a.wantsToMove() || finalStretch ? Steering::None
                              : a.squeezeSeconds_ > 0.f        ? Steering::Squeeze
                              : meets                          ? Steering::Avoid
                                                               : Steering::None;
    const bool shortcut = nav_detail::shortcutDue(a.far_ ? CrowdTier::Far : CrowdTier::Near, stepCount_, a.crowdIndex_);
    const dtCrowdAgentParams& cur = ag.params;
    const dtCrowdAgentParams want = Impl::params(a, brakingSpeed(a), steering, shortcut);
    if (cur.maxSpeed != want.maxSpeed || cur.maxAcceleration != want.maxAcceleration || cur.radius != want.radius ||
        cur.height != want.height || cur.updateFlags != want.updateFlags ||
        cur.obstacleAvoidanceType != want.obstacleAvoidanceType || cur.collisionQueryRange != want.collisionQueryRange)
        crowd->updateAgentParameters(a.crowdIndex_, &want);
}

void NavigationSystem::stepCrowd(int phase, float dt) {
    // The crowd steps the near agents; the far ones whose turn it is take their
    // own lighter step after it.
    std::vector<int>& due = impl_->farDue;
    due.clear();
    bool anyFar = false;
    float nearReach = 0.f;  // the farthest a near agent looks for neighbours
    for (const NavAgent* a : impl_->slots) {
        if (!a) continue;
        const dtCrowdAgent& ag = *impl_->crowd->getAgent(a->crowdIndex_);
        if (!a->far_) {
            nearReach = std::max(nearReach, ag.params.collisionQueryRange);
            continue;
        }
        anyFar = true;
        if (a->dueNow_ && ag.state == DT_CROWDAGENT_STATE_WALKING) due.push_back(a->crowdIndex_);
    }
    if (!anyFar) {
        impl_->crowd->update(dt, nullptr);
        return;
    }
    impl_->updateNear(dt, nav_detail::kFarMetres + nearReach + nav_detail::kBorderMarginMetres);
    impl_->farSteering.step(*impl_->crowd, *mesh_.data()->query, due, impl_->farWaited[phase]);
}

void NavigationSystem::writeBack(NavAgent& a, float dt) {
    if (a.dueNow_) readCrowdState(a);
    if (a.dueNow_ && a.far_) {
        a.lag_ = fromDt(impl_->crowd->getAgent(a.crowdIndex_)->npos) - a.before_;
        a.lagSteps_ = kFarStepEvery - 1;
    } else if (a.lagSteps_ > 0) {
        --a.lagSteps_;
    }
    if (a.isStopped) {
        a.velocity_ = Vec3(0.f);
        a.lagSteps_ = 0;
        return;
    }
    placeObject(a, dt);
}

void NavigationSystem::readCrowdState(NavAgent& a) {
    dtCrowd* crowd = impl_->crowd;
    const dtCrowdAgent& ag = *crowd->getAgent(a.crowdIndex_);
    const Vec3 npos = fromDt(ag.npos);
    a.pathPending_ = a.crowdHasTarget_ && (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                                           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                                           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
    if (!a.hasDestination_) {
        a.remaining_ = 0.f;
    } else if (a.crowdHasTarget_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.ncorners > 0) {
        // Along the corners the corridor shows, then straight on to the end.
        float d = 0.f;
        Vec3 from = npos;
        for (int c = 0; c < ag.ncorners; ++c) {
            const Vec3 corner = fromDt(&ag.cornerVerts[c * 3]);
            d += glm::distance(from, corner);
            from = corner;
        }
        if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) d += glm::distance(from, a.destination_);
        // A path the search could not finish ends short of the destination.
        if (ag.partial) d += glm::distance(fromDt(ag.corridor.getTarget()), a.destination_);
        a.remaining_ = d;
    } else if (!a.arrived_) {
        a.remaining_ = glm::distance(npos, a.destination_);
    }
    if (a.hasDestination_ && a.crowdHasTarget_ && ag.targetState == DT_CROWDAGENT_TARGET_VALID && !ag.partial &&
        a.remaining_ <= std::max(a.stoppingDistance, kArrivalMetres)) {
        a.arrived_ = true;
        crowd->resetMoveTarget(a.crowdIndex_);
        a.crowdHasTarget_ = false;
        dtVset(crowd->getEditableAgent(a.crowdIndex_)->vel, 0.f, 0.f, 0.f);
    }
    a.velocity_ = fromDt(ag.vel);
    Impl::noteProgress(a, ag);
}

void NavigationSystem::placeObject(NavAgent& a, float dt) {
    // A far agent is drawn behind its crowd position, catching up by a step's share
    // of its last turn's walk each step.
    const Vec3 npos = fromDt(impl_->crowd->getAgent(a.crowdIndex_)->npos);
    const float behind = static_cast<float>(a.lagSteps_) / static_cast<float>(kFarStepEvery);
    const Vec3 placed = npos - a.lag_ * behind + Vec3(0.f, a.baseOffset, 0.f);
    Transform& t = a.transform();
    t.setPosition(placed);
    a.lastWritten_ = placed;
    if (a.updateRotation) turnObject(a, dt);
}

void NavigationSystem::turnObject(NavAgent& a, float dt) {
    Vec2 walk(a.velocity_.x, a.velocity_.z);  // directions in (x, z), turned from +z towards +x
    const float speed = glm::length(walk);
    if (speed <= kTurnMinSpeed) return;
    walk /= speed;
    Transform& t = a.transform();
    const Vec3 f = t.forward();
    Vec2 facing(f.x, f.z);
    const float flat = glm::length(facing);
    // Looking straight up or down, it is turned from facing +z.
    facing = flat < 1e-6f ? Vec2(0.f, 1.f) : facing / flat;
    // The turn to the way it walks, as its cosine and sine (no angles worked out:
    // most steps it faces that way already, to the last hundredth of a degree).
    const float cosTurn = glm::dot(facing, walk);
    const float sinTurn = walk.x * facing.y - walk.y * facing.x;
    if (cosTurn > 0.f && std::fabs(sinTurn) <= kFacingSine) return;
    const float most = glm::radians(std::max(0.f, a.angularSpeed) * dt);
    const float cosMost = std::cos(most), sinMost = std::sin(most);
    if (most >= glm::pi<float>() || cosTurn >= cosMost) {
        t.setRotation(yawFacing(walk));
        return;
    }
    const float s = sinTurn < 0.f ? -sinMost : sinMost;
    t.setRotation(yawFacing({facing.x * cosMost + facing.y * s, facing.y * cosMost - facing.x * s}));
}

void NavigationSystem::chooseTier(NavAgent& a, int phase) const {
    if (a.crowdIndex_ < 0 || a.crowdIndex_ % kFarStepEvery != phase) return;
    if (viewpoints_.empty()) {
        a.far_ = false;
        return;
    }
    const Vec3 at = fromDt(impl_->crowd->getAgent(a.crowdIndex_)->npos);
    float nearest = std::numeric_limits<float>::max();
    for (const Vec3& v : viewpoints_) nearest = std::min(nearest, glm::length(Vec2(at.x - v.x, at.z - v.z)));
    a.viewMetres_ = nearest;
    if (!a.far_ && nearest > nav_detail::kFarMetres) a.far_ = true;
    else if (a.far_ && nearest < nav_detail::kNearMetres) a.far_ = false;
}

}  // namespace bp
