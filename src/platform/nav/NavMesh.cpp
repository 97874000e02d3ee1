// Baking runs the usual Recast pipeline tile by tile:
//   1. boxes -> triangles (floors) and solid columns (obstacles) per tile
//   2. heightfield -> filters -> compact heightfield -> erosion by the agent radius
//   3. regions (watershed) -> contours -> polygon mesh -> detail mesh
//   4. Detour tile data, added to one tiled dtNavMesh
//   5. islands: a flood fill over polygon links, stored in the polygon flags
// Tiles keep each piece's vertex indices inside Detour's 16-bit range and bound
// the memory a city-sized bake needs at once.
#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/nav/NavMeshImpl.h"

namespace bp {

using nav_detail::fromDt;
using nav_detail::MeshData;
using nav_detail::toDt;

namespace {

constexpr int kTileCells = 128;
// Tiles grow to this many cells a side before a bake gives up on a large area.
constexpr int kMaxTileCells = 1024;
// Detour packs tile and polygon indices into 22 bits of a 32-bit reference.
constexpr int kRefBits = 22;
// At most 16384 tiles, which still leaves 22 - 14 = 8 bits, or 256 polygons, for each tile.
constexpr int kMaxTileBits = 14;
// Detour's polygons hold six vertices at most, and dtCreateNavMeshData refuses more.
constexpr int kMaxVertsPerPoly = 6;
// The search node pool. bake and readFrom both pass it, so a loaded mesh searches as far as a
// baked one; a search that runs out gives a partial path, which findPath handles.
constexpr int kQueryNodes = 16384;
// Two kilometres square at the default 0.2 m cells, some twenty seconds of baking
// on a desktop core (the 200 m city of the physics benchmark takes 0.2 s). Beyond
// that a scene load would look hung.
constexpr double kMaxBakeCells = 1e8;

// One box worked out once per bake and read by each tile: corners and triangles to rasterize
// floors, world bounds for the overlap tests, and the inverse rotation for verticalSpan.
struct PreparedBox {
    float verts[8 * 3];
    int tris[12 * 3];
    Vec3 min, max;
    Vec3 center, halfExtents;
    Quat inverse;
    bool walkable;
};

PreparedBox prepare(const NavBox& b) {
    PreparedBox p{};
    p.center = b.center;
    // A negative half extent becomes 0, which flattens the box on that axis instead of turning it
    // inside out.
    p.halfExtents = glm::max(b.halfExtents, Vec3(0.f));
    // The corners and the inverse both count on a pure rotation; a quaternion of another length
    // would distort the box.
    const Quat q = glm::normalize(b.rotation);
    p.inverse = glm::inverse(q);
    p.walkable = b.walkable;
    p.min = Vec3(std::numeric_limits<float>::max());
    p.max = Vec3(-std::numeric_limits<float>::max());
    Vec3 corners[8];
    // The bits of a corner's index pick its signs: bit 0 is +x, bit 1 is +y, bit 2 is +z, so
    // corner 5 is (+x, -y, +z). The face loop below builds its indices from the same bits.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{(i & 1) ? p.halfExtents.x : -p.halfExtents.x, (i & 2) ? p.halfExtents.y : -p.halfExtents.y,
                         (i & 4) ? p.halfExtents.z : -p.halfExtents.z};
        corners[i] = b.center + q * local;
        toDt(corners[i], &p.verts[i * 3]);
        p.min = glm::min(p.min, corners[i]);
        p.max = glm::max(p.max, corners[i]);
    }
    // Six faces, each as two triangles wound so that Recast sees the outward
    // normal (it takes the normal as (v1 - v0) x (v2 - v0)).
    int t = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // For axis 1 (y) the bits are a = 2, b = 4 and c = 1, so side 1 gives the corners 2, 6, 7,
        // 3: the four with +y, in order round the top face.
        const int bBit = 1 << ((axis + 1) % 3), cBit = 1 << ((axis + 2) % 3), aBit = 1 << axis;
        for (int side = 0; side < 2; ++side) {
            const int base = side ? aBit : 0;
            const int quad[4] = {base, base | bBit, base | bBit | cBit, base | cBit};
            Vec3 outward(0.f);
            outward[axis] = side ? 1.f : -1.f;
            outward = q * outward;
            const int faceTris[2][3] = {{quad[0], quad[1], quad[2]}, {quad[0], quad[2], quad[3]}};
            for (const auto& tri : faceTris) {
                const Vec3 n = glm::cross(corners[tri[1]] - corners[tri[0]], corners[tri[2]] - corners[tri[0]]);
                // Both sides of an axis list their corners in the same turn, so one of them faces
                // inwards and has two indices swapped. Wound the wrong way, a floor's top would
                // count as facing down and not be walkable.
                const bool flip = glm::dot(n, outward) < 0.f;
                p.tris[t * 3 + 0] = tri[0];
                p.tris[t * 3 + 1] = flip ? tri[2] : tri[1];
                p.tris[t * 3 + 2] = flip ? tri[1] : tri[2];
                ++t;
            }
        }
    }
    return p;
}

// Height range in which the vertical line through (x, z) runs inside the box.
bool verticalSpan(const PreparedBox& b, float x, float z, float& yMin, float& yMax) {
    // The line starts at height 0 and runs along kUp, so its parameter is the world height itself.
    // For an upright box centred at y = 3 with half height 2, the y slab gives (-2 + 3) / 1 = 1
    // and (2 + 3) / 1 = 5.
    const Vec3 o = b.inverse * (Vec3(x, 0.f, z) - b.center);
    const Vec3 d = b.inverse * kUp;
    float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // A line parallel to this pair of faces lies between them along its whole length or
        // nowhere, and dividing by a d this small would blow up. An upright box takes this branch
        // for x and z.
        if (std::fabs(d[i]) < 1e-6f) {
            if (std::fabs(o[i]) > b.halfExtents[i]) return false;
            continue;
        }
        float a = (-b.halfExtents[i] - o[i]) / d[i];
        float c = (b.halfExtents[i] - o[i]) / d[i];
        // When d is negative the line meets the far face first, so the two crossings are put in
        // order.
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        // The line is inside the box only where all three slabs overlap; once that range is empty
        // the other axes cannot bring it back.
        if (t0 > t1) return false;
    }
    yMin = t0;
    yMax = t1;
    return true;
}

// The settings of the whole bake with the bounds of one tile filled in. cfg counts the agent's
// size in cells, while the three floats keep it in metres for Detour.
struct TileJob {
    rcConfig cfg{};
    float agentHeight, agentRadius, maxClimb;
    int tx, ty;
};

// Recast's intermediate stages for one tile, freed however the build ends.
struct TileScratch {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Recast's free functions accept null, so an early return needs no record of which stages were
    // reached.
    ~TileScratch() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Returns false on a Recast failure; `data` stays null for a tile with no floor.
bool buildTile(rcContext& ctx, const TileJob& job, const std::vector<PreparedBox>& boxes,
               std::vector<unsigned char>& areaScratch, unsigned char*& data, int& dataSize) {
    data = nullptr;
    dataSize = 0;
    const rcConfig& cfg = job.cfg;
    TileScratch s;
    s.hf = rcAllocHeightfield();
    if (!s.hf || !rcCreateHeightfield(&ctx, *s.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;

    const float* bmin = cfg.bmin;
    const float* bmax = cfg.bmax;
    bool anyFloor = false;
    for (const PreparedBox& b : boxes) {
        // The bounds compared here include the tile's border, so a box that lies only in the
        // border still counts; erosion along the tile's edge depends on it.
        if (b.max.x < bmin[0] || b.min.x > bmax[0] || b.max.z < bmin[2] || b.min.z > bmax[2]) continue;
        if (!b.walkable) continue;
        // rcMarkWalkableTriangles only writes the triangles that are flat enough. The buffer is
        // shared between boxes, so without the reset a steep face would inherit the last box's
        // mark.
        areaScratch.assign(12, 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, b.verts, 8, b.tris, 12, areaScratch.data());
        if (!rcRasterizeTriangles(&ctx, b.verts, 8, b.tris, areaScratch.data(), 12, *s.hf, cfg.walkableClimb)) return false;
        anyFloor = true;
    }
    // Obstacles alone leave nothing to stand on, so the tile is finished with no data, which
    // counts as success.
    if (!anyFloor) return true;

    // Obstacles are filled as solid columns, not rasterized as surfaces: a hollow
    // building would leave the street inside it walkable.
    const int maxSpan = (1 << RC_SPAN_HEIGHT_BITS) - 1;
    // Obstacles go in after the floors. When spans merge, a floor added later would pass its
    // walkable mark on to the taller obstacle it overlaps, and agents could walk on the obstacle's
    // top.
    for (const PreparedBox& b : boxes) {
        if (b.walkable) continue;
        if (b.max.x < bmin[0] || b.min.x > bmax[0] || b.max.z < bmin[2] || b.min.z > bmax[2]) continue;
        // The range of cells the box's bounds touch, clamped to the tile. With 0.2 m cells from 0,
        // a box from x = 3.16 to 4.34 gives the cells 15 to 21.
        const int x0 = std::max(0, static_cast<int>(std::floor((b.min.x - bmin[0]) / cfg.cs)));
        const int x1 = std::min(cfg.width - 1, static_cast<int>(std::floor((b.max.x - bmin[0]) / cfg.cs)));
        const int z0 = std::max(0, static_cast<int>(std::floor((b.min.z - bmin[2]) / cfg.cs)));
        const int z1 = std::min(cfg.height - 1, static_cast<int>(std::floor((b.max.z - bmin[2]) / cfg.cs)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float y0 = 0.f, y1 = 0.f;
                // A cell is blocked only if the vertical line through its centre meets the box. In
                // the example above, cell 15 has its centre at 3.1 and stays free. For a turned
                // box this also leaves out the corners of its bounds.
                if (!verticalSpan(b, bmin[0] + (x + 0.5f) * cfg.cs, bmin[2] + (z + 0.5f) * cfg.cs, y0, y1)) continue;
                // Without this test the clamping below would turn a column wholly under the field
                // into a span at its bottom.
                if (y1 < bmin[1] || y0 > bmax[1]) continue;
                // The bottom is rounded down and the top up, so the span covers the whole column:
                // with 0.05 m cells, heights 0.12 to 0.31 above the field's bottom become 2 to 7.
                const int smin = std::clamp(static_cast<int>(std::floor((y0 - bmin[1]) / cfg.ch)), 0, maxSpan);
                const int smax = std::clamp(static_cast<int>(std::ceil((y1 - bmin[1]) / cfg.ch)), smin, maxSpan);
                // No merge threshold: a kerb lower than maxClimb is still an obstacle,
                // not floor to step onto; a walkable top flush with it stays floor.
                if (!rcAddSpan(&ctx, *s.hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                               RC_NULL_AREA, 0))
                    return false;
            }
    }

    // Both filters judge finished columns, so they follow the last added span. The first unmarks
    // floor beside a drop deeper than the climb, the second floor with less headroom than the
    // agent needs.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.hf);

    s.chf = rcAllocCompactHeightfield();
    if (!s.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.hf, *s.chf)) return false;
    rcFreeHeightField(s.hf);
    // The compact copy replaces the heightfield, which is freed early to save memory. Without the
    // null, TileScratch would free it again.
    s.hf = nullptr;
    // Shrinking the floor by the agent's radius lets later searches treat the agent as a point: a
    // path along the mesh's edge still keeps its body off the wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.chf)) return false;
    // rcBuildRegions grows its regions from this distance field, so the order of the two is fixed.
    if (!rcBuildDistanceField(&ctx, *s.chf)) return false;
    if (!rcBuildRegions(&ctx, *s.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    s.cset = rcAllocContourSet();
    if (!s.cset || !rcBuildContours(&ctx, *s.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.cset)) return false;
    // Erosion can eat up a narrow floor altogether; that is an empty tile, not a failure.
    if (s.cset->nconts == 0) return true;
    s.pmesh = rcAllocPolyMesh();
    if (!s.pmesh || !rcBuildPolyMesh(&ctx, *s.cset, cfg.maxVertsPerPoly, *s.pmesh)) return false;
    s.dmesh = rcAllocPolyMeshDetail();
    if (!s.dmesh || !rcBuildPolyMeshDetail(&ctx, *s.pmesh, *s.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *s.dmesh))
        return false;
    if (s.pmesh->npolys == 0) return true;
    // Detour indexes vertices with 16 bits and refuses a tile with this many.
    if (s.pmesh->nverts >= 0xffff) return false;

    for (int i = 0; i < s.pmesh->npolys; ++i) {
        // Flag 1 for now: the island pass rewrites it once the tiles are linked.
        s.pmesh->flags[i] = s.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
        // Flags are taken from the area first, since this overwrites it. With area 0 on all floor,
        // one cost entry of the query filter applies to the whole mesh.
        if (s.pmesh->areas[i] == RC_WALKABLE_AREA) s.pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params;
    // Fields not set below, such as the off-mesh connections, must read as zero or null.
    std::memset(&params, 0, sizeof(params));
    params.verts = s.pmesh->verts;
    params.vertCount = s.pmesh->nverts;
    params.polys = s.pmesh->polys;
    params.polyAreas = s.pmesh->areas;
    params.polyFlags = s.pmesh->flags;
    params.polyCount = s.pmesh->npolys;
    params.nvp = s.pmesh->nvp;
    params.detailMeshes = s.dmesh->meshes;
    params.detailVerts = s.dmesh->verts;
    params.detailVertsCount = s.dmesh->nverts;
    params.detailTris = s.dmesh->tris;
    params.detailTriCount = s.dmesh->ntris;
    // These three are in metres, unlike their namesakes in cfg, which count cells.
    params.walkableHeight = job.agentHeight;
    params.walkableRadius = job.agentRadius;
    params.walkableClimb = job.maxClimb;
    params.tileX = job.tx;
    params.tileY = job.ty;
    params.tileLayer = 0;
    // Recast puts the top of a flat surface one cell height above it (a span is
    // at least one cell tall); lowering the whole tile by that much puts agents'
    // feet on the floor.
    for (int i = 0; i < s.dmesh->nverts; ++i) s.dmesh->verts[i * 3 + 1] -= cfg.ch;
    rcVcopy(params.bmin, s.pmesh->bmin);
    rcVcopy(params.bmax, s.pmesh->bmax);
    // Polygon vertices are stored as whole cells above bmin, so moving bmin lowers them. Detail
    // vertices are world positions and needed the loop above; both must drop by the same amount or
    // the two surfaces part.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets box queries such as queryPolygons skip most polygons of a tile instead of
    // testing each one.
    params.buildBvTree = true;
    // On success the caller owns the buffer: it passes to the mesh with addTile or is freed with
    // dtFree.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) return false;
    return true;
}

// Labels every polygon with its island (a set of polygons joined by links).
int labelIslands(dtNavMesh& mesh) {
    // Detour's public getTile is the const one; a call through the non-const mesh would pick a
    // private overload and not compile.
    const dtNavMesh& cmesh = mesh;
    // Indexed by tile, then polygon, with -1 for not reached yet. Unused tile slots keep an empty
    // list.
    std::vector<std::vector<int>> island(static_cast<std::size_t>(cmesh.getMaxTiles()));
    for (int i = 0; i < cmesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = cmesh.getTile(i);
        if (tile && tile->header) island[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(tile->header->polyCount), -1);
    }
    int count = 0;
    std::vector<dtPolyRef> stack;
    for (int i = 0; i < cmesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = cmesh.getTile(i);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = cmesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            if (island[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)] >= 0 || tile->polys[p].flags == 0) continue;
            const int id = count++;
            // Flag 0 already means not walkable, so island 0 is stored as 1. Islands past the
            // limit share the highest flag, though the returned count still includes them.
            const auto flag = static_cast<unsigned short>(std::min(id + 1, int{nav_detail::kMaxIslandFlag}));
            stack.assign(1, base | static_cast<dtPolyRef>(p));
            // A polygon is labelled when it is pushed, not when it is popped, so it enters the
            // stack once however many neighbours lead to it.
            island[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)] = id;
            while (!stack.empty()) {
                const dtPolyRef ref = stack.back();
                stack.pop_back();
                mesh.setPolyFlags(ref, flag);
                const dtMeshTile* t = nullptr;
                const dtPoly* poly = nullptr;
                cmesh.getTileAndPolyByRefUnsafe(ref, &t, &poly);
                // addTile also links polygons across tile borders, so an island can span many
                // tiles. For the same reason the labelling has to wait until the last tile is
                // added.
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = t->links[k].next) {
                    const dtPolyRef nref = t->links[k].ref;
                    if (!nref) continue;
                    const dtMeshTile* nt = nullptr;
                    const dtPoly* np = nullptr;
                    cmesh.getTileAndPolyByRefUnsafe(nref, &nt, &np);
                    if (np->flags == 0) continue;
                    int& slot = island[cmesh.decodePolyIdTile(nref)][cmesh.decodePolyIdPoly(nref)];
                    if (slot >= 0) continue;
                    slot = id;
                    stack.push_back(nref);
                }
            }
        }
    }
    return count;
}

// Collects the nearest polygon of one island inside a query box.
class IslandNearest final : public dtPolyQuery {
public:
    // Holds a reference to the query and a bare pointer to the position, so both must outlive this
    // object.
    IslandNearest(const dtNavMeshQuery& q, unsigned short flag, const float* p) : query_(q), flag_(flag), p_(p) {}
    // Detour hands over the polygons in batches, so the best find is kept in members from one call
    // to the next.
    void process(const dtMeshTile*, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            // The flags hold a number, not a set of bits: 1 and 3 share a bit but are different
            // islands, so only equality will do.
            if (polys[i]->flags != flag_) continue;
            float closest[3];
            bool over = false;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], p_, closest, &over))) continue;
            const float d = dtVdistSqr(closest, p_);
            // bestDistSqr means nothing until best is set, hence the first test. On a tie the
            // polygon found first stays.
            if (!best || d < bestDistSqr) {
                best = refs[i];
                bestDistSqr = d;
                dtVcopy(bestPoint, closest);
            }
        }
    }
    dtPolyRef best = 0;
    float bestDistSqr = 0.f;
    float bestPoint[3] = {0.f, 0.f, 0.f};

private:
    const dtNavMeshQuery& query_;
    unsigned short flag_;
    const float* p_;
};

}  // namespace

namespace nav_detail {

// Returns 0 when the box holds no polygon, and then leaves `out` as it was. Detour reports success
// even for an empty box, so the reference has to be tested as well.
dtPolyRef MeshData::nearest(const Vec3& p, const Vec3& halfExtents, Vec3& out) const {
    float pos[3], ext[3], closest[3];
    toDt(p, pos);
    toDt(halfExtents, ext);
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(pos, ext, &filter, &ref, closest)) || !ref) return 0;
    out = fromDt(closest);
    return ref;
}

// Searches a growing box until the find is certain to be the nearest. An unknown island gives 0,
// and `out` is written only on success.
dtPolyRef MeshData::nearestOnIsland(const Vec3& p, int islandId, Vec3& out) const {
    if (islandId < 0 || islandId >= islandCount) return 0;
    const auto flag = static_cast<unsigned short>(std::min(islandId + 1, int{kMaxIslandFlag}));
    float pos[3];
    toDt(p, pos);
    const Vec3 span = boundsMax - boundsMin;
    // Reaching every corner of the mesh from anywhere inside its bounds.
    const float whole = glm::length(span) + glm::length(glm::max(glm::abs(p - boundsMin), glm::abs(p - boundsMax)));
    // A find in a box of half size 4 may lie near a corner, say 5.5 m away, while another just
    // outside a face is only 5 m away. It is therefore accepted only within 4 m; otherwise the box
    // grows to 8, 16 and so on.
    for (float e = 4.f;; e *= 2.f) {
        const float ext[3] = {e, e, e};
        IslandNearest q(*query, flag, pos);
        query->queryPolygons(pos, ext, &filter, &q);
        // Found within the box's inner sphere: nothing outside the box is nearer.
        if (q.best && (q.bestDistSqr <= e * e || e >= whole)) {
            out = fromDt(q.bestPoint);
            return q.best;
        }
        // The box now covers the whole mesh, so a larger one would find nothing more.
        if (e >= whole) return 0;
    }
}

}  // namespace nav_detail

// Constructor and destructor are defined here, where NavMeshImpl.h has made MeshData a complete
// type.
NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

// settings_ survives, so the settings last given to bake remain after a failure.
void NavMesh::clear() {
    data_.reset();
    stats_ = {};
}

// Also true after a bake that succeeded but found no floor.
bool NavMesh::empty() const { return !data_; }

bool NavMesh::bake(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, std::string& error) {
    const auto started = std::chrono::steady_clock::now();
    clear();
    settings_ = settings;
    auto fail = [&](const std::string& why) {
        clear();
        error = why;
        return false;
    };
    if (!(settings.cellSize >= 0.01f && settings.cellSize <= 10.f)) return fail("navigation cellSize must be between 0.01 and 10 m");
    if (!(settings.agentRadius >= 0.f) || !(settings.agentHeight > 0.f) || !(settings.maxClimb >= 0.f))
        return fail("navigation agentRadius and maxClimb must be 0 or more, agentHeight above 0");
    if (!(settings.maxSlope > 0.f && settings.maxSlope < 90.f)) return fail("navigation maxSlope must be between 0 and 90 degrees");

    std::vector<PreparedBox> prepared;
    prepared.reserve(boxes.size());
    Vec3 bmin(std::numeric_limits<float>::max()), bmax(-std::numeric_limits<float>::max());
    for (const NavBox& b : boxes) {
        if (!std::isfinite(b.center.x + b.center.y + b.center.z + b.halfExtents.x + b.halfExtents.y + b.halfExtents.z))
            continue;
        prepared.push_back(prepare(b));
        if (b.walkable) {
            bmin = glm::min(bmin, prepared.back().min);
            bmax = glm::max(bmax, prepared.back().max);
        }
    }
    if (bmin.x > bmax.x) {  // no floor at all: an empty mesh, agents stay put
        stats_.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return true;
    }

    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = settings.cellSize;
    // Climbs and heights are whole numbers of the cell height, and so is every floor the
    // agents stand on: half a coarse cell (0.2 m at the city's 0.4) would put them on
    // a pavement's or a hall's floor 12-15 cm deep. A 5 cm cap keeps feet on the floor
    // and costs the bake next to nothing (spans are counted per column, not per cell).
    cfg.ch = std::min(settings.cellSize * 0.5f, 0.05f);
    cfg.walkableSlopeAngle = settings.maxSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4 * 4;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * 6.f;
    cfg.detailSampleMaxError = settings.cellSize * 0.5f;
    cfg.borderSize = cfg.walkableRadius + 3;

    // The heightfield's vertical range: the floors plus headroom above them.
    bmin.y -= 1.f;
    bmax.y += settings.agentHeight + 1.f;
    if ((bmax.y - bmin.y) / cfg.ch >= float((1 << RC_SPAN_HEIGHT_BITS) - 1))
        return fail("navigation floors span more height than the mesh can hold; raise cellSize");

    int gw = 0, gh = 0;
    float fmin[3], fmax[3];
    toDt(bmin, fmin);
    toDt(bmax, fmax);
    // Counted as Recast counts them, but in doubles: floors far larger than any scene
    // hold more cells a side than an int does.
    const double cellsX = std::floor((double(bmax.x) - double(bmin.x)) / cfg.cs + 0.5);
    const double cellsZ = std::floor((double(bmax.z) - double(bmin.z)) / cfg.cs + 0.5);
    if (cellsX * cellsZ > kMaxBakeCells || std::max(cellsX, cellsZ) > kMaxBakeCells) {
        auto count = [](double cells) {
            char text[32];
            std::snprintf(text, sizeof text, cells < 1e9 ? "%.0f" : "%.3g", cells);
            return std::string(text);
        };
        return fail("navigation floors cover " + count(cellsX) + " x " + count(cellsZ) +
                    " cells, too many to bake at load; raise cellSize");
    }
    rcCalcGridSize(fmin, fmax, cfg.cs, &gw, &gh);
    int tileCells = kTileCells;
    int tw = 0, th = 0;
    for (;;) {
        tw = (gw + tileCells - 1) / tileCells;
        th = (gh + tileCells - 1) / tileCells;
        if (tw * th <= (1 << kMaxTileBits) || tileCells >= kMaxTileCells) break;
        tileCells *= 2;
    }
    if (tw * th > (1 << kMaxTileBits)) return fail("navigation area too large for its cellSize");
    int tileBits = 0;
    while ((1 << tileBits) < tw * th) ++tileBits;
    const int polyBits = kRefBits - tileBits;
    cfg.tileSize = tileCells;
    cfg.width = tileCells + cfg.borderSize * 2;
    cfg.height = tileCells + cfg.borderSize * 2;

    auto data = std::make_unique<MeshData>();
    data->mesh = dtAllocNavMesh();
    data->query = dtAllocNavMeshQuery();
    if (!data->mesh || !data->query) return fail("out of memory for the navigation mesh");
    dtNavMeshParams np;
    std::memset(&np, 0, sizeof(np));
    dtVcopy(np.orig, fmin);
    np.tileWidth = tileCells * cfg.cs;
    np.tileHeight = tileCells * cfg.cs;
    np.maxTiles = 1 << tileBits;
    np.maxPolys = 1 << polyBits;
    if (dtStatusFailed(data->mesh->init(&np))) return fail("navigation mesh could not be set up");

    rcContext ctx(false);
    std::vector<unsigned char> areas;
    const float tcs = tileCells * cfg.cs;
    for (int ty = 0; ty < th; ++ty)
        for (int tx = 0; tx < tw; ++tx) {
            TileJob job;
            job.cfg = cfg;
            job.agentHeight = settings.agentHeight;
            job.agentRadius = settings.agentRadius;
            job.maxClimb = settings.maxClimb;
            job.tx = tx;
            job.ty = ty;
            job.cfg.bmin[0] = fmin[0] + tx * tcs - cfg.borderSize * cfg.cs;
            job.cfg.bmin[1] = fmin[1];
            job.cfg.bmin[2] = fmin[2] + ty * tcs - cfg.borderSize * cfg.cs;
            job.cfg.bmax[0] = fmin[0] + (tx + 1) * tcs + cfg.borderSize * cfg.cs;
            job.cfg.bmax[1] = fmax[1];
            job.cfg.bmax[2] = fmin[2] + (ty + 1) * tcs + cfg.borderSize * cfg.cs;
            unsigned char* tileData = nullptr;
            int tileSize = 0;
            if (!buildTile(ctx, job, prepared, areas, tileData, tileSize))
                return fail("navigation tile " + std::to_string(tx) + "," + std::to_string(ty) + " failed to build");
            if (!tileData) continue;
            if (dtStatusFailed(data->mesh->addTile(tileData, tileSize, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tileData);
                return fail("navigation tile " + std::to_string(tx) + "," + std::to_string(ty) + " could not be added");
            }
            ++stats_.tiles;
        }

    const dtNavMesh& cmesh = *data->mesh;
    for (int i = 0; i < cmesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = cmesh.getTile(i); t && t->header) stats_.polygons += t->header->polyCount;
    if (stats_.polygons == 0) {
        const int tiles = stats_.tiles;
        clear();
        stats_.tiles = tiles;
        stats_.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        return true;
    }
    data->islandCount = labelIslands(*data->mesh);
    stats_.islands = data->islandCount;
    if (dtStatusFailed(data->query->init(data->mesh, kQueryNodes))) return fail("navigation query could not be set up");
    data->boundsMin = bmin;
    data->boundsMax = bmax;
    data_ = std::move(data);
    stats_.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return true;
}

// --- bytes -----------------------------------------------------------------------

namespace {

// A file whose hash matches may still not be one this game wrote: the hash catches
// damage, not a crafted file, and Detour takes every count and index of a tile on
// trust (a polygon's vertices, its neighbours, a detail triangle, a tree node, the
// room for links). So everything Detour and the queries read is held to the layout
// our own bake writes before a tile goes near Detour.

// Metres. Far beyond any scene, and it keeps Detour's tile arithmetic (a position
// over the tile width, as an int) in range at the smallest tiles.
constexpr float kMaxCoordinate = 1e9f;
// Detour quantises a tile's extent, over its cell size, to 16 bits for the tree.
constexpr float kMaxQuantised = 65000.f;

bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }
bool sane3(const float* v) { return sane(v[0]) && sane(v[1]) && sane(v[2]); }

// The bake's own bounds on its settings.
const char* settingsProblem(const NavBakeSettings& s) {
    if (!(s.cellSize >= 0.01f && s.cellSize <= 10.f)) return "navigation cellSize must be between 0.01 and 10 m";
    if (!sane(s.agentRadius) || !(s.agentRadius >= 0.f) || !sane(s.agentHeight) || !(s.agentHeight > 0.f) ||
        !sane(s.maxClimb) || !(s.maxClimb >= 0.f))
        return "navigation agentRadius and maxClimb must be 0 or more, agentHeight above 0";
    if (!(s.maxSlope > 0.f && s.maxSlope < 90.f)) return "navigation maxSlope must be between 0 and 90 degrees";
    return nullptr;
}

// The height of a cell, as bake() picks it.
float cellHeight(const NavBakeSettings& s) { return std::min(s.cellSize * 0.5f, 0.05f); }

// The mesh's grid as bake() sets it up: square tiles of a power of two of cells, and
// tile and polygon bits that fill a reference between them.
std::string paramsProblem(const dtNavMeshParams& p, const NavBakeSettings& s) {
    if (!sane3(p.orig)) return "its origin is not a place in a scene";
    bool tileSizeIsOurs = false;
    for (int cells = kTileCells; cells <= kMaxTileCells; cells *= 2)
        tileSizeIsOurs = tileSizeIsOurs || (p.tileWidth == cells * s.cellSize && p.tileHeight == p.tileWidth);
    if (!tileSizeIsOurs) return "its tiles are not a size the bake makes";
    int tileBits = -1;
    for (int b = 0; b <= kMaxTileBits; ++b)
        if (p.maxTiles == 1 << b) tileBits = b;
    if (tileBits < 0 || p.maxPolys != 1 << (kRefBits - tileBits)) return "its tile and polygon limits are not the bake's";
    return {};
}

// Empty when the tile at `tile` (n bytes, aligned as dtAlloc aligns) holds only what
// Detour can read safely; otherwise what is wrong with it.
std::string tileProblem(const unsigned char* tile, std::size_t n, const dtNavMeshParams& params) {
    if (n < sizeof(dtMeshHeader)) return "is shorter than a tile header";
    const auto& h = *reinterpret_cast<const dtMeshHeader*>(tile);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "is not a Detour tile of this version";
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) return "holds impossible counts";
    const auto a4 = [](std::size_t x) { return (x + 3) & ~std::size_t{3}; };
    const std::size_t headerSize = a4(sizeof(dtMeshHeader));
    const std::size_t vertsSize = a4(sizeof(float) * 3 * std::size_t(h.vertCount));
    const std::size_t polysSize = a4(sizeof(dtPoly) * std::size_t(h.polyCount));
    const std::size_t linksSize = a4(sizeof(dtLink) * std::size_t(h.maxLinkCount));
    const std::size_t detailMeshesSize = a4(sizeof(dtPolyDetail) * std::size_t(h.detailMeshCount));
    const std::size_t detailVertsSize = a4(sizeof(float) * 3 * std::size_t(h.detailVertCount));
    const std::size_t detailTrisSize = a4(4 * std::size_t(h.detailTriCount));
    const std::size_t bvSize = a4(sizeof(dtBVNode) * std::size_t(h.bvNodeCount));
    const std::size_t offMeshSize = a4(sizeof(dtOffMeshConnection) * std::size_t(h.offMeshConCount));
    if (headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize + detailTrisSize + bvSize +
            offMeshSize != n)
        return "is not as long as its header says";

    // What the bake writes: ground polygons with one detail mesh each, room for at
    // least one link (Detour writes the last slot unasked), no off-mesh connections,
    // one layer, a place on the grid.
    if (h.polyCount < 1 || h.polyCount > params.maxPolys || h.vertCount < 3 || h.vertCount > 0xffff ||
        h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount ||
        h.bvNodeCount > 2 * h.polyCount)
        return "holds counts the bake never writes";
    if (h.layer != 0 || h.x < 0 || h.y < 0 || std::int64_t(h.x + 1) * (h.y + 1) > params.maxTiles)
        return "lies off the mesh's grid";
    if (!sane(h.walkableHeight) || !sane(h.walkableRadius) || !sane(h.walkableClimb) || h.walkableHeight < 0.f ||
        h.walkableRadius < 0.f || h.walkableClimb < 0.f)
        return "holds impossible agent sizes";
    if (!sane3(h.bmin) || !sane3(h.bmax) || !std::isfinite(h.bvQuantFactor) || !(h.bvQuantFactor > 0.f))
        return "has bounds that are not a place in a scene";
    float reach = 1.f;  // how far outside its bounds a vertex may lie: far less than a tile
    for (int k = 0; k < 3; ++k) {
        if (!(h.bmin[k] <= h.bmax[k]) || h.bvQuantFactor * (h.bmax[k] - h.bmin[k]) > kMaxQuantised)
            return "has bounds that are not a place in a scene";
        reach = std::max(reach, h.bmax[k] - h.bmin[k]);
    }
    const auto inTile = [&](const float* v) {
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(v[k]) || v[k] < h.bmin[k] - reach || v[k] > h.bmax[k] + reach) return false;
        return true;
    };

    const unsigned char* at = tile + headerSize;
    const auto* verts = reinterpret_cast<const float*>(at);
    const auto* polys = reinterpret_cast<const dtPoly*>(at += vertsSize);
    at += polysSize + linksSize;
    const auto* detailMeshes = reinterpret_cast<const dtPolyDetail*>(at);
    const auto* detailVerts = reinterpret_cast<const float*>(at += detailMeshesSize);
    const auto* detailTris = reinterpret_cast<const unsigned char*>(at += detailVertsSize);
    const auto* bvNodes = reinterpret_cast<const dtBVNode*>(at += detailTrisSize);

    for (int i = 0; i < h.vertCount; ++i)
        if (!inTile(&verts[i * 3])) return "has a vertex outside it";
    for (int i = 0; i < h.detailVertCount; ++i)
        if (!inTile(&detailVerts[i * 3])) return "has a detail vertex outside it";
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        const int nv = p.vertCount;
        if (p.getType() != DT_POLYTYPE_GROUND || nv < 3 || nv > DT_VERTS_PER_POLYGON) return "has a polygon the bake never makes";
        for (int k = 0; k < nv; ++k)
            if (p.verts[k] >= h.vertCount) return "has a polygon corner past its vertices";
        for (int k = 0; k < nv; ++k) {
            const unsigned short nei = p.neis[k];
            if (!(nei & DT_EXT_LINK)) {
                if (nei > h.polyCount) return "has a polygon whose neighbour is past its polygons";
                continue;
            }
            // A portal to the next tile: one of the four sides, along an edge of some length.
            const int side = nei & 0xff;
            if ((nei & ~(DT_EXT_LINK | 0xff)) != 0 || (side != 0 && side != 2 && side != 4 && side != 6))
                return "has a portal towards no side";
            const float* va = &verts[p.verts[k] * 3];
            const float* vb = &verts[p.verts[(k + 1) % nv] * 3];
            if ((side == 0 || side == 4) ? va[2] == vb[2] : va[0] == vb[0]) return "has a portal along no length";
        }
        const dtPolyDetail& d = detailMeshes[i];
        if (d.triCount < 1 || std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount) ||
            std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount))
            return "has a polygon whose detail mesh is past its detail data";
        // Detour finds the nearest point of a polygon along its detail mesh's boundary
        // edges, and takes there to be one.
        constexpr unsigned char kAnyBoundaryEdge = DT_DETAIL_EDGE_BOUNDARY | DT_DETAIL_EDGE_BOUNDARY << 2 | DT_DETAIL_EDGE_BOUNDARY << 4;
        bool boundary = false;
        for (int t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = &detailTris[(d.triBase + static_cast<unsigned>(t)) * 4];
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= nv && tri[k] - nv >= d.vertCount) return "has a detail triangle past its polygon's vertices";
            boundary = boundary || (tri[3] & kAnyBoundaryEdge) != 0;
        }
        if (!boundary) return "has a polygon whose detail mesh has no edge";
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const int index = bvNodes[i].i;
        // A leaf names a polygon; any other node says how far to skip past its subtree.
        if (index >= 0 ? index >= h.polyCount : -std::int64_t(index) > h.bvNodeCount - i)
            return "has a search tree that leads past its polygons";
    }
    return {};
}

// Writes values as they lie in memory, so the bytes can only be read back by a build with the same
// type layouts and byte order.
struct ByteWriter {
    std::vector<std::uint8_t>& out;
    template <class T>
    void put(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        out.insert(out.end(), p, p + sizeof(T));
    }
    void bytes(const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }
};

// A short read returns false and moves nothing. The reader does not own the bytes, so they must
// outlive it.
struct ByteReader {
    const std::uint8_t* at;
    std::size_t left;
    template <class T>
    bool get(T& v) {
        if (left < sizeof(T)) return false;
        std::memcpy(&v, at, sizeof(T));
        at += sizeof(T);
        left -= sizeof(T);
        return true;
    }
};

}  // namespace

// Appends to `out` in the exact order readFrom expects; a change to one needs the same change in
// the other. The bake time is not stored.
void NavMesh::writeTo(std::vector<std::uint8_t>& out) const {
    ByteWriter w{out};
    w.put(settings_);
    w.put(stats_.tiles);
    w.put(stats_.polygons);
    w.put(stats_.islands);
    const std::uint8_t present = data_ ? 1 : 0;
    w.put(present);
    if (!data_) return;
    w.put(data_->boundsMin);
    w.put(data_->boundsMax);
    w.put(data_->islandCount);
    const dtNavMesh& mesh = *data_->mesh;
    w.put(*mesh.getParams());
    // The count comes before the tiles, so its test must match the one in the loop that writes
    // them.
    std::int32_t tiles = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh.getTile(i); t && t->header && t->dataSize > 0) ++tiles;
    w.put(tiles);
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh.getTile(i);
        if (!t || !t->header || t->dataSize <= 0) continue;
        w.put(static_cast<std::int32_t>(t->dataSize));
        // The island labels are in the polygon flags inside these bytes, so loading does not need
        // to flood fill again.
        w.bytes(t->data, static_cast<std::size_t>(t->dataSize));
    }
}

bool NavMesh::readFrom(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    clear();
    auto fail = [&](const std::string& why) {
        clear();
        error = why;
        return false;
    };
    ByteReader r{bytes, size};
    std::uint8_t present = 0;
    NavBakeStats stats;
    if (!r.get(settings_) || !r.get(stats.tiles) || !r.get(stats.polygons) || !r.get(stats.islands) || !r.get(present))
        return fail("navigation mesh bytes end early");
    if (const char* why = settingsProblem(settings_)) return fail(std::string("navigation mesh bytes: ") + why);
    if (present > 1) return fail("navigation mesh bytes hold impossible counts");
    if (!present) {
        // A bake that found floors but kept no polygon of them.
        if (stats.tiles < 0 || stats.tiles > (1 << kMaxTileBits) || stats.polygons != 0 || stats.islands != 0)
            return fail("navigation mesh bytes hold impossible counts");
        if (r.left != 0) return fail("navigation mesh bytes run on past an empty mesh");
        stats_ = stats;
        return true;
    }
    auto data = std::make_unique<MeshData>();
    dtNavMeshParams np;
    std::int32_t tiles = 0;
    if (!r.get(data->boundsMin) || !r.get(data->boundsMax) || !r.get(data->islandCount) || !r.get(np) || !r.get(tiles))
        return fail("navigation mesh bytes end early");
    if (const std::string why = paramsProblem(np, settings_); !why.empty()) return fail("navigation mesh bytes: " + why);
    // The bounds start where the grid does and reach no further than its tiles, and
    // no higher than the bake's heightfield can hold.
    const Vec3 lo = data->boundsMin, hi = data->boundsMax;
    if (lo != fromDt(np.orig) || !sane(hi.x) || !sane(hi.y) || !sane(hi.z) || !(hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z) ||
        hi.x - lo.x > np.tileWidth * float(np.maxTiles) || hi.z - lo.z > np.tileHeight * float(np.maxTiles) ||
        (hi.y - lo.y) / cellHeight(settings_) >= float((1 << RC_SPAN_HEIGHT_BITS) - 1))
        return fail("navigation mesh bytes: its bounds are not its grid's");
    const std::size_t smallestTile = sizeof(std::int32_t) + sizeof(dtMeshHeader);
    if (tiles < 1 || tiles > np.maxTiles || std::size_t(tiles) > r.left / smallestTile)
        return fail("navigation mesh bytes hold impossible counts");
    data->mesh = dtAllocNavMesh();
    data->query = dtAllocNavMeshQuery();
    if (!data->mesh || !data->query) return fail("out of memory for the navigation mesh");
    if (dtStatusFailed(data->mesh->init(&np))) return fail("navigation mesh could not be set up");
    int polygons = 0;
    for (std::int32_t i = 0; i < tiles; ++i) {
        std::int32_t n = 0;
        if (!r.get(n) || n <= 0 || static_cast<std::size_t>(n) > r.left) return fail("navigation tile bytes end early");
        auto* tile = static_cast<unsigned char*>(dtAlloc(static_cast<std::size_t>(n), DT_ALLOC_PERM));
        if (!tile) return fail("out of memory for the navigation mesh");
        std::memcpy(tile, r.at, static_cast<std::size_t>(n));
        if (const std::string why = tileProblem(tile, static_cast<std::size_t>(n), np); !why.empty()) {
            dtFree(tile);
            return fail("navigation tile " + std::to_string(i) + " " + why);
        }
        r.at += n;
        r.left -= static_cast<std::size_t>(n);
        polygons += reinterpret_cast<const dtMeshHeader*>(tile)->polyCount;
        if (dtStatusFailed(data->mesh->addTile(tile, n, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(tile);
            return fail("navigation tile " + std::to_string(i) + " is not a Detour tile");
        }
    }
    if (r.left != 0) return fail("navigation mesh bytes run on past the last tile");
    // The islands are worked out again from the links Detour has just made, not taken
    // from the bytes: the polygon flags the queries filter on are then ours.
    const int islands = labelIslands(*data->mesh);
    if (stats.tiles != tiles || stats.polygons != polygons || stats.islands != islands || data->islandCount != islands)
        return fail("navigation mesh bytes: its counts do not match its tiles");
    if (dtStatusFailed(data->query->init(data->mesh, kQueryNodes))) return fail("navigation query could not be set up");
    stats_ = stats;
    data_ = std::move(data);
    return true;
}

// Without a mesh or a polygon in the box, the result is a default NavPoint.
NavPoint NavMesh::nearest(const Vec3& p, const Vec3& halfExtents) const {
    NavPoint out;
    if (!data_) return out;
    if (const dtPolyRef ref = data_->nearest(p, halfExtents, out.position)) out.island = data_->islandOf(ref);
    return out;
}

// The island returned is read back from the polygon found, not copied from the argument.
NavPoint NavMesh::nearestOnIsland(const Vec3& p, int island) const {
    NavPoint out;
    if (!data_) return out;
    if (const dtPolyRef ref = data_->nearestOnIsland(p, island, out.position)) out.island = data_->islandOf(ref);
    return out;
}

// Returns true for a partial path too; only `complete` tells whether the path leads to the
// requested end. On false the corners are empty.
bool NavMesh::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners, bool* complete) const {
    corners.clear();
    if (complete) *complete = false;
    if (!data_) return false;
    Vec3 start, end;
    const dtPolyRef startRef = data_->nearest(from, generousExtents(), start);
    if (!startRef) return false;
    const int island = data_->islandOf(startRef);
    dtPolyRef endRef = data_->nearest(to, generousExtents(), end);
    bool reachable = endRef && data_->islandOf(endRef) == island;
    // The end is off the mesh or on an island the start has no links to. The search then goes to
    // the nearest point of the start's own island, which gives a path but not a complete one.
    if (!reachable) endRef = data_->nearestOnIsland(to, island, end);
    if (!endRef) return false;

    // A longer route is cut off at this many polygons and then treated as partial below.
    constexpr int kMaxPath = 2048;
    std::vector<dtPolyRef> path(kMaxPath);
    int n = 0;
    float s[3], e[3];
    toDt(start, s);
    toDt(end, e);
    const dtStatus st = data_->query->findPath(startRef, endRef, s, e, &data_->filter, path.data(), &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    if (path[static_cast<std::size_t>(n - 1)] != endRef) {
        // Out of search nodes: stop at the closest point of the last polygon.
        data_->query->closestPointOnPoly(path[static_cast<std::size_t>(n - 1)], e, e, nullptr);
        reachable = false;
    }
    std::vector<float> straight(kMaxPath * 3);
    int ns = 0;
    // Pulls the chain of polygons tight into corner points from start to end. If it fails, ns
    // stays 0 and the function returns false.
    data_->query->findStraightPath(s, e, path.data(), n, straight.data(), nullptr, nullptr, &ns, kMaxPath);
    for (int i = 0; i < ns; ++i) corners.push_back(fromDt(&straight[static_cast<std::size_t>(i) * 3]));
    if (complete) *complete = reachable;
    return !corners.empty();
}

}  // namespace bp
