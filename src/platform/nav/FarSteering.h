// How agents far from every viewpoint are stepped in their turn (nav sources only:
// it pulls in Detour). Detour's crowd update steps the near agents; the far ones
// sit it out and take this lighter step of their own after it, as the crowd
// would step them but for what nobody could see from that far:
//   - they walk straight at their first corner (the crowd swings wide into a
//     turn), and the corners are worked out again only once the walk strays from
//     the line to the first of them, passes it, or the path changes (from
//     anywhere on that line the shortest way on runs through the same corners);
//   - velocities are sampled only while the agent is on course to meet a
//     neighbour (onCollisionCourse), round the walls too then;
//   - the corridor is never shortcut nor re-planned round its polygons.
// Separation, the collision pass against every agent near (near or far) and the
// walk along the corridor are the crowd's own, so far agents keep apart as near
// ones do.
#pragma once

#include <memory>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

namespace bp::nav_detail {

// Whether walking at its desired velocity takes the agent into a neighbour within
// the avoidance's horizon (or it stands in one now), or with `walls`, into a wall
// of its boundary: the sweeps the velocity sampling makes of each candidate,
// made for the desired one. When nothing is met, the sampling picks what the
// agent wants anyway (give or take a blend with its velocity now), so it is
// worth its cost only when this holds.
bool onCollisionCourse(dtCrowd& crowd, const dtCrowdAgent& ag, bool walls);

class FarSteering {
public:
    FarSteering();
    ~FarSteering();
    FarSteering(const FarSteering&) = delete;
    FarSteering& operator=(const FarSteering&) = delete;

    // Steps the crowd agents at `indices` (walking ones the crowd's own update
    // left where they stood) by `dt`, among all the crowd's agents.
    void step(dtCrowd& crowd, dtNavMeshQuery& query, const std::vector<int>& indices, float dt);
    // Forgets what it kept of each agent (for a new crowd).
    void clear();

private:
    struct Corners;
    struct Grid;
    void steer(dtCrowd& crowd, dtNavMeshQuery& query, int index, float dt);
    void walkCorridor(dtCrowd& crowd, dtNavMeshQuery& query, dtCrowdAgent& ag) const;
    void findNeighbours(dtCrowd& crowd, int index, dtCrowdAgent& ag) const;
    void updateCorners(dtCrowd& crowd, dtNavMeshQuery& query, int index, dtCrowdAgent& ag);
    void desiredVelocity(dtCrowd& crowd, dtCrowdAgent& ag) const;
    void avoid(dtCrowd& crowd, dtNavMeshQuery& query, dtCrowdAgent& ag);
    void resolveCollisions(dtCrowd& crowd, const std::vector<int>& indices) const;
    void replanIfShort(dtCrowd& crowd, int index, dtCrowdAgent& ag, float dt) const;

    dtObstacleAvoidanceQuery* avoidance_ = nullptr;
    std::unique_ptr<Grid> grid_;  // every agent, for the neighbours
    // By crowd index: where each agent's corners were worked out from, and for
    // which path.
    std::vector<Corners> corners_;
};

}  // namespace bp::nav_detail
