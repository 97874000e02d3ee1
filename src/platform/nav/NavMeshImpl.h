// The Detour side of NavMesh, shared by the nav sources only (game code never
// includes this: it pulls in Detour).
#pragma once

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/core/Math.h"

namespace bp::nav_detail {

// Polygon flags hold island + 1, so every walkable polygon passes the default
// filter (include all flags) and the island of a polygon costs no look-up.
inline constexpr unsigned short kMaxIslandFlag = 0xfffe;

inline void toDt(const Vec3& v, float* out) { out[0] = v.x; out[1] = v.y; out[2] = v.z; }
inline Vec3 fromDt(const float* v) { return {v[0], v[1], v[2]}; }

struct MeshData {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    Vec3 boundsMin{0.f};
    Vec3 boundsMax{0.f};
    int islandCount = 0;

    MeshData() = default;
    ~MeshData() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    int islandOf(dtPolyRef ref) const {
        unsigned short flags = 0;
        if (!ref || dtStatusFailed(mesh->getPolyFlags(ref, &flags)) || flags == 0) return -1;
        return flags - 1;
    }
    // Nearest polygon within the box, any island; 0 when none.
    dtPolyRef nearest(const Vec3& p, const Vec3& halfExtents, Vec3& out) const;
    // Nearest polygon of one island, searched in growing boxes up to the whole mesh.
    dtPolyRef nearestOnIsland(const Vec3& p, int island, Vec3& out) const;
};

}  // namespace bp::nav_detail
