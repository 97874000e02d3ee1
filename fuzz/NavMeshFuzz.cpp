// Fuzz target: a navigation-mesh cache file written by someone other than the game.
// The input is the mesh's bytes; the target wraps them in a cache file with the key
// and the content hash put right (as anyone who reads the format can), so every input
// reaches the checks of the mesh's structure rather than stopping at the hash. A mesh
// the cache takes must answer queries in and round its bounds and write itself out as
// bytes that read back; nothing may crash, hang or read outside the file's tiles.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshImpl.h"

namespace {

constexpr std::uint64_t kKey = 0x6272696768747061ull;

template <class T>
void putLe(std::string& out, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string cacheFile(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    std::string file = "BPNAVMSH";
    putLe<std::uint32_t>(file, bp::NavMeshCache::kFormatVersion);
    putLe<std::uint64_t>(file, kKey);
    putLe<std::uint64_t>(file, size);
    putLe<std::uint64_t>(file, hash);
    file.append(reinterpret_cast<const char*>(data), size);
    return file;
}

void query(const bp::NavMesh& mesh) {
    const bp::nav_detail::MeshData& d = *mesh.data();
    const bp::Vec3 lo = d.boundsMin, hi = d.boundsMax, mid = (lo + hi) * 0.5f;
    const bp::Vec3 points[] = {lo, hi, mid, {lo.x, mid.y, hi.z}, {hi.x, lo.y, lo.z}, lo - bp::Vec3(30.f), hi + bp::Vec3(30.f)};
    std::vector<bp::Vec3> corners;
    for (const bp::Vec3& p : points) {
        (void)mesh.nearest(p, bp::NavMesh::generousExtents());
        (void)mesh.nearest(p, {0.5f, 0.5f, 0.5f});
        for (int island = -1; island < std::min(d.islandCount, 3) + 1; ++island) (void)mesh.nearestOnIsland(p, island);
        for (const bp::Vec3& q : points) {
            bool complete = false;
            mesh.findPath(p, q, corners, &complete);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const std::string dir = bp::fuzz::scratchFolder() + "/navmesh-cache";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const bp::NavMeshCache cache(dir);
    bp::fuzz::writeFile(cache.pathFor(kKey), cacheFile(data, size));

    bp::NavMesh mesh;
    std::string why;
    const bp::NavMeshCache::Lookup got = cache.load(kKey, mesh, why);
    if (got != bp::NavMeshCache::Lookup::Loaded) {
        bp::fuzz::say("refused: " + why);
        // A refused file is gone, so the next load bakes afresh.
        if (got != bp::NavMeshCache::Lookup::Rejected || !mesh.empty() || fs::exists(cache.pathFor(kKey))) std::abort();
        return 0;
    }
    bp::fuzz::say("loaded: " + std::to_string(mesh.stats().polygons) + " polygons in " + std::to_string(mesh.stats().tiles) +
                  " tiles, " + std::to_string(mesh.stats().islands) + " islands");
    if (!mesh.empty()) query(mesh);
    // What was taken writes itself out as bytes that are taken again, to the same mesh.
    std::vector<std::uint8_t> out;
    mesh.writeTo(out);
    bp::NavMesh again;
    if (!again.readFrom(out.data(), out.size(), why) || again.stats().polygons != mesh.stats().polygons ||
        again.stats().islands != mesh.stats().islands)
        std::abort();
    return 0;
}
