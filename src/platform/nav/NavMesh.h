// NavMesh: the walkable surface of a scene, baked from boxes in world space, and
// the queries agents and game code make on it (nearest point, path, islands).
// Floors come from walkable boxes only; every other solid box is an obstacle that
// carves its footprint (widened by the agent radius) out of any floor it stands
// on. Disconnected regions (a roof, a park across a river) are separate islands.
//
// Bake settings (scene settings "navigation"): agentRadius (m, 0.5), agentHeight
// (m, 2), maxClimb (m, 0.4), maxSlope (degrees, 45), cellSize (m, 0.2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;  // degrees
    float cellSize = 0.2f;
};

// An oriented box in world space: the shape every collider is baked as.
struct NavBox {
    Vec3 center{0.f};
    Vec3 halfExtents{0.5f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    bool walkable = false;
};

struct NavBakeStats {
    int tiles = 0;
    int polygons = 0;
    int islands = 0;
    double milliseconds = 0.0;
};

// A point on the mesh, with the island it lies on (-1: none found).
struct NavPoint {
    Vec3 position{0.f};
    int island = -1;
    bool valid() const { return island >= 0; }
};

namespace nav_detail {
struct MeshData;
}

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. An empty result (no walkable box) is not an error; bad
    // settings are, and leave the mesh empty with `error` saying why.
    bool bake(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, std::string& error);
    void clear();
    bool empty() const;
    const NavBakeStats& stats() const { return stats_; }
    const NavBakeSettings& settings() const { return settings_; }

    // The nearest point of the mesh within `halfExtents` of `p` (on any island).
    NavPoint nearest(const Vec3& p, const Vec3& halfExtents) const;
    // The nearest point of one island to `p`, searched as far as the mesh reaches.
    NavPoint nearestOnIsland(const Vec3& p, int island) const;
    // The corners of the shortest path from `from` to `to` (both snapped to the
    // mesh). When `to` cannot be reached the path ends at the reachable point
    // nearest to it and `complete` is false. Returns false when either end is off
    // the mesh.
    bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, bool* complete = nullptr) const;

    // The mesh as bytes (Detour's tiles with their island flags, the bounds and the
    // settings it was baked with), and back. readFrom takes nothing on trust, since
    // the bytes may not be ours: the settings, the grid and every tile are held to
    // what bake() makes (each length, count and index Detour would follow) before
    // Detour sees them, and the islands are worked out again; false, with the mesh
    // left empty and `error` saying why, for bytes that are not such a mesh.
    void writeTo(std::vector<std::uint8_t>& out) const;
    bool readFrom(const std::uint8_t* bytes, std::size_t size, std::string& error);

    // The baked mesh for the crowd (Detour types stay in the nav sources).
    nav_detail::MeshData* data() const { return data_.get(); }

    // Search box used to put a far-off point on the mesh: wide, and tall enough to
    // find the street under a flying hero.
    static Vec3 generousExtents() { return {10.f, 200.f, 10.f}; }

private:
    std::unique_ptr<nav_detail::MeshData> data_;
    NavBakeStats stats_;
    NavBakeSettings settings_;
};

}  // namespace bp
