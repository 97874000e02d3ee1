#include "platform/nav/FarSteering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <recastnavigation/DetourCommon.h>

namespace bp::nav_detail {

namespace {

// The crowd's own figures for the parts of its step taken over here.
constexpr int kMaxCircles = 6;
constexpr int kMaxSegments = 8;
// The grid's cells on a side at most (more spread out, the cells grow), and the
// smallest cell.
constexpr int kMaxGridSide = 256;
constexpr float kMinGridCellMetres = 1.f;
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolveFactor = 0.7f;
constexpr float kBoundaryUpdateShare = 0.25f;
constexpr int kReplanLookahead = 10;
constexpr float kReplanDelaySeconds = 1.f;
// Further than this share of its radius off the line to its first corner, an
// agent's corners are worked out again.
constexpr float kStrayShare = 0.2f;
// Closer than this to a wall, the sampling counts it as touched.
constexpr float kTouchMetres = 0.01f;

bool hasPath(const dtCrowdAgent& ag) {
    return ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

}  // namespace

struct FarSteering::Corners {
    bool known = false;
    float from[3] = {};
    float target[3] = {};
    dtPolyRef lastPoly = 0;
    int count = 0;
    float verts[DT_CROWDAGENT_MAX_CORNERS * 3] = {};
};

// Every agent of the crowd by the cell of a flat grid it stands in, made afresh
// for each step by a counting sort (no allocation once grown).
struct FarSteering::Grid {
    float cell = 1.f;
    float minX = 0.f, minZ = 0.f;
    int width = 0, height = 0;
    std::vector<int> start;  // by cell, into `items`; one more at the end
    std::vector<int> items;  // crowd indices, cell by cell
    std::vector<int> cellOf;

    void build(dtCrowd& crowd, float cellSize) {
        const int n = crowd.getAgentCount();
        float maxX = -1e30f, maxZ = -1e30f;
        minX = minZ = 1e30f;
        for (int i = 0; i < n; ++i) {
            const dtCrowdAgent* ag = crowd.getAgent(i);
            if (!ag->active) continue;
            minX = std::min(minX, ag->npos[0]);
            minZ = std::min(minZ, ag->npos[2]);
            maxX = std::max(maxX, ag->npos[0]);
            maxZ = std::max(maxZ, ag->npos[2]);
        }
        cell = std::max({cellSize, kMinGridCellMetres, (maxX - minX) / (kMaxGridSide - 1), (maxZ - minZ) / (kMaxGridSide - 1)});
        width = maxX < minX ? 0 : static_cast<int>((maxX - minX) / cell) + 1;
        height = maxZ < minZ ? 0 : static_cast<int>((maxZ - minZ) / cell) + 1;
        start.assign(static_cast<std::size_t>(width * height + 1), 0);
        cellOf.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const dtCrowdAgent* ag = crowd.getAgent(i);
            int& c = cellOf[static_cast<std::size_t>(i)];
            c = ag->active ? cellAt(ag->npos) : -1;
            if (c >= 0) ++start[static_cast<std::size_t>(c) + 1];
        }
        for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        items.resize(static_cast<std::size_t>(start.back()));
        // Each cell's start serves as its next free place while filling, which
        // leaves it at the next cell's start: back one cell after.
        for (int i = 0; i < n; ++i) {
            const int c = cellOf[static_cast<std::size_t>(i)];
            if (c >= 0) items[static_cast<std::size_t>(start[static_cast<std::size_t>(c)]++)] = i;
        }
        for (std::size_t c = start.size() - 1; c > 0; --c) start[c] = start[c - 1];
        start[0] = 0;
    }
    int cellAt(const float* p) const {
        const int x = std::clamp(static_cast<int>((p[0] - minX) / cell), 0, width - 1);
        const int z = std::clamp(static_cast<int>((p[2] - minZ) / cell), 0, height - 1);
        return z * width + x;
    }
    // Calls f(crowd index) for every agent in the cells the square of `range`
    // round p touches.
    template <class F>
    void forEachNear(const float* p, float range, F&& f) const {
        if (width == 0) return;
        const int x0 = std::max(0, static_cast<int>(std::floor((p[0] - range - minX) / cell)));
        const int x1 = std::min(width - 1, static_cast<int>(std::floor((p[0] + range - minX) / cell)));
        const int z0 = std::max(0, static_cast<int>(std::floor((p[2] - range - minZ) / cell)));
        const int z1 = std::min(height - 1, static_cast<int>(std::floor((p[2] + range - minZ) / cell)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const std::size_t c = static_cast<std::size_t>(z * width + x);
                for (int k = start[c]; k < start[c + 1]; ++k) f(items[static_cast<std::size_t>(k)]);
            }
    }
};

FarSteering::FarSteering() : avoidance_(dtAllocObstacleAvoidanceQuery()), grid_(std::make_unique<Grid>()) {
    if (avoidance_) avoidance_->init(kMaxCircles, kMaxSegments);
}

FarSteering::~FarSteering() { dtFreeObstacleAvoidanceQuery(avoidance_); }

void FarSteering::clear() { corners_.clear(); }

void FarSteering::step(dtCrowd& crowd, dtNavMeshQuery& query, const std::vector<int>& indices, float dt) {
    if (indices.empty() || dt <= 0.f) return;
    const std::size_t slots = static_cast<std::size_t>(crowd.getAgentCount());
    if (corners_.size() < slots) corners_.resize(slots);
    float range = 0.f;
    for (const int i : indices) range = std::max(range, crowd.getAgent(i)->params.collisionQueryRange);
    grid_->build(crowd, range);
    for (const int i : indices) steer(crowd, query, i, dt);
    resolveCollisions(crowd, indices);
    for (const int i : indices) walkCorridor(crowd, query, *crowd.getEditableAgent(i));
}

// The crowd's own order: neighbours, corners, the velocity wanted, the velocity
// taken (round whoever is met), and the walk at it within the acceleration.
void FarSteering::steer(dtCrowd& crowd, dtNavMeshQuery& query, int index, float dt) {
    dtCrowdAgent& ag = *crowd.getEditableAgent(index);
    findNeighbours(crowd, index, ag);
    if (hasPath(ag)) {
        replanIfShort(crowd, index, ag, dt);
        updateCorners(crowd, query, index, ag);
        desiredVelocity(crowd, ag);
    }
    if ((ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && onCollisionCourse(crowd, ag, false)) avoid(crowd, query, ag);
    else dtVcopy(ag.nvel, ag.dvel);
    float dv[3];
    dtVsub(dv, ag.nvel, ag.vel);
    const float ds = dtVlen(dv);
    const float maxDelta = ag.params.maxAcceleration * dt;
    if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(ag.vel, ag.vel, dv);
    if (dtVlen(ag.vel) > 0.0001f) dtVmad(ag.npos, ag.npos, ag.vel, dt);
    else dtVset(ag.vel, 0.f, 0.f, 0.f);
}

// Where the walk and the pushes took the agent, kept on the mesh by its corridor.
void FarSteering::walkCorridor(dtCrowd& crowd, dtNavMeshQuery& query, dtCrowdAgent& ag) const {
    ag.corridor.movePosition(ag.npos, &query, crowd.getFilter(ag.params.queryFilterType));
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (!hasPath(ag)) {
        ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
        ag.partial = false;
    }
}

// As the crowd finds them: the nearest few within the query range, not above or below.
void FarSteering::findNeighbours(dtCrowd& crowd, int index, dtCrowdAgent& ag) const {
    const float range = ag.params.collisionQueryRange;
    ag.nneis = 0;
    grid_->forEachNear(ag.npos, range, [&](int other) {
        if (other == index) return;
        const dtCrowdAgent& o = *crowd.getAgent(other);
        float diff[3];
        dtVsub(diff, ag.npos, o.npos);
        if (dtMathFabsf(diff[1]) >= (ag.params.height + o.params.height) * 0.5f) return;
        diff[1] = 0.f;
        const float distSqr = dtVlenSqr(diff);
        if (distSqr > dtSqr(range)) return;
        // Kept sorted by distance, the farthest dropped when full.
        int at = ag.nneis;
        while (at > 0 && ag.neis[at - 1].dist > distSqr) --at;
        if (at >= DT_CROWDAGENT_MAX_NEIGHBOURS) return;
        const int last = std::min(ag.nneis, DT_CROWDAGENT_MAX_NEIGHBOURS - 1);
        for (int m = last; m > at; --m) ag.neis[m] = ag.neis[m - 1];
        ag.neis[at].idx = other;
        ag.neis[at].dist = distSqr;
        ag.nneis = std::min(ag.nneis + 1, DT_CROWDAGENT_MAX_NEIGHBOURS);
    });
}

void FarSteering::updateCorners(dtCrowd& crowd, dtNavMeshQuery& query, int index, dtCrowdAgent& ag) {
    Corners& c = corners_[static_cast<std::size_t>(index)];
    const float* target = ag.corridor.getTarget();
    bool fresh = c.known && c.count > 0 && c.count == ag.ncorners && c.lastPoly == ag.corridor.getLastPoly() &&
                 dtVequal(c.target, target) &&
                 std::memcmp(c.verts, ag.cornerVerts, sizeof(float) * 3 * static_cast<std::size_t>(c.count)) == 0;
    if (fresh) {
        // Still short of the first corner, on the line to it from where they were
        // found (past it, the projection stops at its end).
        float t = 0.f;
        const float off = dtDistancePtSegSqr2D(ag.npos, c.from, c.verts, t);
        fresh = t < 1.f && off <= dtSqr(kStrayShare * ag.params.radius);
    }
    if (fresh) return;
    ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS, &query,
                                          crowd.getFilter(ag.params.queryFilterType));
    c.known = true;
    dtVcopy(c.from, ag.npos);
    dtVcopy(c.target, target);
    c.lastPoly = ag.corridor.getLastPoly();
    c.count = ag.ncorners;
    std::memcpy(c.verts, ag.cornerVerts, sizeof(float) * 3 * static_cast<std::size_t>(ag.ncorners));
}

// Straight at the first corner at the agent's speed, slowing at the end of the
// path and pushed off the neighbours, as the crowd steers.
void FarSteering::desiredVelocity(dtCrowd& crowd, dtCrowdAgent& ag) const {
    float dvel[3] = {0.f, 0.f, 0.f};
    if (ag.ncorners > 0) {
        dtVsub(dvel, ag.cornerVerts, ag.npos);
        dvel[1] = 0.f;
        dtVnormalize(dvel);
    }
    const float slowDown = ag.params.radius * 2.f;
    float toGoal = slowDown;
    if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        toGoal = std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), slowDown);
    ag.desiredSpeed = ag.params.maxSpeed;
    dtVscale(dvel, dvel, ag.desiredSpeed * toGoal / slowDown);

    if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
        const float range = ag.params.collisionQueryRange;
        float disp[3] = {0.f, 0.f, 0.f};
        float w = 0.f;
        for (int j = 0; j < ag.nneis; ++j) {
            const dtCrowdAgent& nei = *crowd.getAgent(ag.neis[j].idx);
            float diff[3];
            dtVsub(diff, ag.npos, nei.npos);
            diff[1] = 0.f;
            const float distSqr = dtVlenSqr(diff);
            if (distSqr < 0.00001f || distSqr > dtSqr(range)) continue;
            const float dist = dtMathSqrtf(distSqr);
            const float weight = ag.params.separationWeight * (1.f - dtSqr(dist / range));
            dtVmad(disp, disp, diff, weight / dist);
            w += 1.f;
        }
        if (w > 0.0001f) {
            dtVmad(dvel, dvel, disp, 1.f / w);
            const float speedSqr = dtVlenSqr(dvel);
            const float desiredSqr = dtSqr(ag.desiredSpeed);
            if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
        }
    }
    dtVcopy(ag.dvel, dvel);
}

namespace {

// Whether a circle of radius r at s (relative to the agent) is met within
// `horizon` seconds at velocity v relative to it, or overlaps already.
bool meets(const float* s, float r, const float* v, float horizon) {
    const float c = dtVdot2D(s, s) - r * r;
    if (c < 0.f) return true;
    const float a = dtVdot2D(v, v);
    if (a < 0.0001f) return false;
    const float b = dtVdot2D(v, s);
    const float d = b * b - a * c;
    if (d < 0.f) return false;
    const float tmin = (b - dtMathSqrtf(d)) / a;
    return tmin >= 0.f && tmin < horizon;
}

}  // namespace

bool onCollisionCourse(dtCrowd& crowd, const dtCrowdAgent& ag, bool walls) {
    const float horizon = crowd.getObstacleAvoidanceParams(ag.params.obstacleAvoidanceType)->horizTime;
    // Against a neighbour, at the desired velocity relative to it: as the sampling
    // sweeps it (counting on the neighbour to take half the turn, from the
    // velocity now), and as it will stand once the agent walks at it (so an agent
    // that has just turned aside does not turn back into the other).
    for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = *crowd.getAgent(ag.neis[j].idx);
        float s[3], steady[3], sampled[3];
        dtVsub(s, nei.npos, ag.npos);
        dtVsub(steady, ag.dvel, nei.vel);
        dtVadd(sampled, steady, ag.dvel);
        dtVsub(sampled, sampled, ag.vel);
        const float r = ag.params.radius + nei.params.radius;
        if (meets(s, r, steady, horizon) || meets(s, r, sampled, horizon)) return true;
    }
    if (!walls) return false;
    // Against a wall it faces: touched and walked into, or met within a second's
    // walk (the sampling counts walls at half their distance in time).
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
        const float* p = ag.boundary.getSegment(j);
        const float* q = p + 3;
        if (dtTriArea2D(ag.npos, p, q) < 0.f) continue;
        float t = 0.f;
        if (dtDistancePtSegSqr2D(ag.npos, p, q, t) < dtSqr(kTouchMetres)) {
            const float normal[3] = {-(q[2] - p[2]), 0.f, q[0] - p[0]};
            if (dtVdot2D(normal, ag.dvel) >= 0.f) return true;
            continue;
        }
        float along[3], from[3];
        dtVsub(along, q, p);
        dtVsub(from, ag.npos, p);
        const float den = dtVperp2D(ag.dvel, along);
        if (dtMathFabsf(den) < 1e-6f) continue;
        const float hit = dtVperp2D(along, from) / den;
        const float on = dtVperp2D(ag.dvel, from) / den;
        if (hit >= 0.f && hit <= 1.f && on >= 0.f && on <= 1.f && 2.f * hit < horizon) return true;
    }
    return false;
}

// The crowd's velocity sampling round the neighbours and the walls near.
void FarSteering::avoid(dtCrowd& crowd, dtNavMeshQuery& query, dtCrowdAgent& ag) {
    const dtQueryFilter* filter = crowd.getFilter(ag.params.queryFilterType);
    const float range = ag.params.collisionQueryRange;
    if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(range * kBoundaryUpdateShare) ||
        !ag.boundary.isValid(&query, filter))
        ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, range, &query, filter);
    avoidance_->reset();
    for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = *crowd.getAgent(ag.neis[j].idx);
        avoidance_->addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
        const float* s = ag.boundary.getSegment(j);
        if (dtTriArea2D(ag.npos, s, s + 3) < 0.f) continue;
        avoidance_->addSegment(s, s + 3);
    }
    avoidance_->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                       crowd.getObstacleAvoidanceParams(ag.params.obstacleAvoidanceType));
}

// The crowd's collision pass: each agent takes back part of its overlaps with the
// agents near it, a few times over.
void FarSteering::resolveCollisions(dtCrowd& crowd, const std::vector<int>& indices) const {
    for (int iter = 0; iter < kCollisionIterations; ++iter) {
        for (const int i : indices) {
            dtCrowdAgent& ag = *crowd.getEditableAgent(i);
            dtVset(ag.disp, 0.f, 0.f, 0.f);
            float w = 0.f;
            for (int j = 0; j < ag.nneis; ++j) {
                const dtCrowdAgent& nei = *crowd.getAgent(ag.neis[j].idx);
                float diff[3];
                dtVsub(diff, ag.npos, nei.npos);
                diff[1] = 0.f;
                const float r = ag.params.radius + nei.params.radius;
                float dist = dtVlenSqr(diff);
                if (dist > dtSqr(r)) continue;
                dist = dtMathSqrtf(dist);
                float pen;
                if (dist < 0.0001f) {
                    // On top of each other: apart sideways, each its own way.
                    if (i > ag.neis[j].idx) dtVset(diff, -ag.dvel[2], 0.f, ag.dvel[0]);
                    else dtVset(diff, ag.dvel[2], 0.f, -ag.dvel[0]);
                    pen = 0.01f;
                } else {
                    pen = (1.f / dist) * ((r - dist) * 0.5f) * kCollisionResolveFactor;
                }
                dtVmad(ag.disp, ag.disp, diff, pen);
                w += 1.f;
            }
            if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.f / w);
        }
        for (const int i : indices) {
            dtCrowdAgent& ag = *crowd.getEditableAgent(i);
            dtVadd(ag.npos, ag.npos, ag.disp);
        }
    }
}

// A path that ends short of its target near at hand is searched again (the
// crowd's own check, which it makes only for the agents it steps).
void FarSteering::replanIfShort(dtCrowd& crowd, int index, dtCrowdAgent& ag, float dt) const {
    ag.targetReplanTime += dt;
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.targetReplanTime <= kReplanDelaySeconds ||
        ag.corridor.getPathCount() >= kReplanLookahead || ag.corridor.getLastPoly() == ag.targetRef)
        return;
    const float target[3] = {ag.targetPos[0], ag.targetPos[1], ag.targetPos[2]};
    crowd.requestMoveTarget(index, ag.targetRef, target);
}

}  // namespace bp::nav_detail
