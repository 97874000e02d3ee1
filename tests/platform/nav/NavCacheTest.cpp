// Baked meshes kept between runs: a second load of the same geometry reads the
// mesh back (same paths, same islands); a moved collider, other settings or a
// damaged file mean a fresh bake, never a mesh taken on trust.
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include <sys/stat.h>

#include <recastnavigation/DetourNavMesh.h>

#include "NavFixture.h"
#include "platform/nav/NavMeshCache.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

// Two floors joined by nothing (two islands) and a wall to walk round.
std::vector<NavBox> twoFloorsAndAWall() {
    // The first floor spans -10 to 10 in x and z with its top at y = 0, and the second spans 35 to
    // 45 in x, so 25 m of nothing lies between them. The wall covers z from -6 to 6, which leaves
    // 4 m of floor free at either end.
    return {floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), floorBox({40.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f}),
            wallBox({0.f, 1.f, 0.f}, {0.5f, 1.f, 6.f})};
}

struct NavCache : ::testing::Test {
    NavFixture f;
    // Built from the fixture's scene folder, so it has to stay declared after f: members are
    // initialised in the order of their declaration.
    fs::path dir = f.folder->root / "navmesh-cache";

    void SetUp() override {
        f.boxes = twoFloorsAndAWall();
        // Points the navigation at a cache inside the test's own scene folder before anything is
        // baked, so a test finds only the files it made itself.
        f.nav->setCache(NavMeshCache(dir.string()));
    }
    std::string path() const {
        // Worked out anew at every call from the boxes and settings of that moment. A test that
        // changes either must keep the earlier result if it still needs the old file's name.
        return f.nav->cache().pathFor(NavMeshCache::keyFor(f.boxes, f.nav->settings()));
    }
    bool logSays(const std::string& text) const {
        // Looks through everything logged since the last clear, so a test that wants the message
        // of one particular bake clears the log before it.
        for (const std::string& l : f.engine->log().lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<Vec3> pathRoundTheWall() const {
        std::vector<Vec3> corners;
        // The straight line between these points runs through the middle of the wall, so a usable
        // answer has to bend round one of its ends.
        EXPECT_TRUE(f.nav->mesh().findPath({-5.f, 0.f, 0.f}, {5.f, 0.f, 0.f}, corners));
        return corners;
    }
};

TEST_F(NavCache, SecondLoadReadsTheMeshTheFirstBaked) {
    f.bake();
    // Unless this bake missed the cache, the comparison below would set one cached mesh against
    // another and prove nothing.
    ASSERT_FALSE(f.nav->meshFromCache());
    ASSERT_TRUE(fs::exists(path()));
    const std::vector<Vec3> baked = pathRoundTheWall();
    const NavBakeStats bakedStats = f.nav->mesh().stats();
    // A straight path has two corners, its start and its end; a third shows that it turns
    // somewhere.
    ASSERT_GT(baked.size(), 2u) << "the wall is in the way";

    // Ends the first load so that the next bake counts as a new one. Boxes and settings stay the
    // same, hence the same key and the same file.
    f.nav->sceneUnloading(*f.engine);
    f.bake();
    EXPECT_TRUE(f.nav->meshFromCache());
    EXPECT_TRUE(logSays("read from the cache"));
    EXPECT_EQ(f.nav->mesh().stats().polygons, bakedStats.polygons);
    EXPECT_EQ(f.nav->mesh().stats().islands, 2);
    const std::vector<Vec3> cached = pathRoundTheWall();
    ASSERT_EQ(cached.size(), baked.size());
    // Corner by corner within a tenth of a millimetre: the stored mesh must give the same route,
    // not merely one as long.
    for (std::size_t i = 0; i < cached.size(); ++i) EXPECT_LT(glm::distance(cached[i], baked[i]), 1e-4f) << i;
    // Island numbers have to survive the round trip as well. The second probe sits at z = 8
    // because at x = 0 the wall takes up the floor as far as z = 6.
    EXPECT_NE(f.nav->mesh().nearest({40.f, 0.f, 0.f}, {1.f, 2.f, 1.f}).island,
              f.nav->mesh().nearest({0.f, 0.f, 8.f}, {1.f, 2.f, 1.f}).island);
    NavAgent& a = f.agent("Walker", {-5.f, 0.f, 0.f});
    ASSERT_TRUE(a.setDestination({5.f, 0.f, 0.f}));
    // Even hugging the bare wall, the way round is 7.5 + 1 + 7.5 = 16 m, so the agent needs about
    // 2 m/s to arrive in this time.
    f.seconds(8.f);
    const Vec3 placedAt = a.transform().position();
    // The target borrows the agent's own height, so only the horizontal distance counts.
    EXPECT_LT(glm::distance(placedAt, Vec3(5.f, placedAt.y, 0.f)), 0.5f) << "agents walk the cached mesh";
}

TEST_F(NavCache, MovedColliderOrOtherSettingsBakeAfresh) {
    f.bake();
    // Kept before the wall moves, because path() would give the new name afterwards.
    const std::string first = path();
    // Index 2 is the wall; it now covers z from -3 to 9 instead of -6 to 6.
    f.boxes[2].center.z += 3.f;  // the wall moved
    f.nav->rebuild(*f.engine);
    EXPECT_FALSE(f.nav->meshFromCache());
    // The key covers the boxes, so the moved wall gets a file under another name, and the next
    // check sees that the fresh bake was stored there.
    EXPECT_NE(path(), first);
    EXPECT_TRUE(fs::exists(path()));

    // Compares the keys directly, with the boxes unchanged and the radius as the one difference,
    // so nothing else can account for a new key.
    const std::uint64_t before = NavMeshCache::keyFor(f.boxes, NavBakeSettings{});
    NavBakeSettings wider;
    wider.agentRadius = 1.f;
    EXPECT_NE(NavMeshCache::keyFor(f.boxes, wider), before);
    // The same radius, this time through the scene's data: it must both miss the cache and reach
    // the settings the mesh was baked with.
    f.bake({{"navigation", {{"agentRadius", 1.0}}}});
    EXPECT_FALSE(f.nav->meshFromCache());
    EXPECT_FLOAT_EQ(f.nav->mesh().settings().agentRadius, 1.f);
}

// Each kind of damage is caught before Detour sees the bytes; the file is replaced
// by a fresh bake and the game says so once.
TEST_F(NavCache, DamagedFilesAreRebuiltNotTrusted) {
    struct Damage {
        const char* what;
        // A plain function pointer is enough because none of the cases captures anything; each
        // gets the path of the entry to damage.
        void (*apply)(const std::string& path);
    };
    const Damage cases[] = {
        {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"one byte flipped",
         [](const std::string& p) {
             // Opened for both reading and writing, since opening for writing alone would empty
             // the file and test another kind of damage.
             std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
             // Forty bytes before the end lies in the mesh's content, well past the 36-byte file
             // header, so the header itself still reads as good.
             io.seekp(static_cast<std::streamoff>(fs::file_size(p) - 40));
             io.put('\x5a');
         }},
        {"another format version",
         [](const std::string& p) {
             std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
             // The version follows the eight bytes of magic, so this changes its first byte and
             // leaves the magic before it alone.
             io.seekp(8);
             io.put('\x7f');
         }},
        {"empty", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
        {"a folder", [](const std::string& p) {
             // A folder under the entry's name can't be read as a mesh, and it also stands where
             // the new file must go, so storing has to clear it away first.
             fs::remove(p);
             fs::create_directory(p);
         }},
    };
    // The cases share one entry. Each round starts from a good file, damages it, expects a fresh
    // bake, and then loads once more to see that the replacement was stored.
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        f.nav->sceneUnloading(*f.engine);
        f.bake();  // bakes or reads a good file
        d.apply(path());
        f.nav->sceneUnloading(*f.engine);
        // Cleared after the unloading and just before the bake, so that the message looked for
        // below can't be left over from an earlier round.
        f.engine->log().clear();
        f.bake();
        EXPECT_FALSE(f.nav->meshFromCache());
        EXPECT_TRUE(logSays("baking it again"));
        EXPECT_EQ(f.nav->mesh().stats().islands, 2);
        EXPECT_GT(pathRoundTheWall().size(), 2u);
        f.nav->sceneUnloading(*f.engine);
        f.bake();
        EXPECT_TRUE(f.nav->meshFromCache()) << "the rebuilt mesh was stored again";
    }
}

// A cache file taken apart as a forger would take it: the mesh's own fields and each
// Detour tile, written back with the content hash recomputed, so that only the checks
// of the structure stand between the bytes and Detour.
class ForgedTile {
public:
    // Detour's sections of a tile, in the order they lie in its bytes.
    enum Section { Verts, Polys, Links, DetailMeshes, DetailVerts, DetailTris, BvNodes, OffMeshCons, kSections };

    // Holds one tile's raw bytes, and the accessors below point straight into them. Section
    // positions are worked out from the counts in the header, so writing a count directly moves
    // where every later section is looked for.
    explicit ForgedTile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Pointers and references from here and the accessors below are good only until setCount,
    // which replaces the whole buffer.
    dtMeshHeader& header() { return *reinterpret_cast<dtMeshHeader*>(bytes_.data()); }
    float* verts() { return part<float>(Verts); }
    dtPoly* polys() { return part<dtPoly>(Polys); }
    dtPolyDetail* detailMeshes() { return part<dtPolyDetail>(DetailMeshes); }
    unsigned char* detailTris() { return part<unsigned char>(DetailTris); }
    dtBVNode* bvNodes() { return part<dtBVNode>(BvNodes); }

    // Changes one count and grows or cuts its section to match, so that the tile's
    // length still agrees with its header.
    void setCount(Section s, int count) {
        // The tile is rebuilt in a new buffer: first the header, padded to four bytes, then each
        // section in its order.
        std::vector<std::uint8_t> out(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(align(sizeof(dtMeshHeader))));
        for (int i = 0; i < kSections; ++i) {
            const std::size_t from = offset(static_cast<Section>(i));
            // Copies what both the old and the new size have room for. Cutting ten polygons of 32
            // bytes to nine keeps 288 of the 320 bytes; growing a section keeps all of it.
            const std::size_t keep = std::min(size(static_cast<Section>(i)), i == s ? size(s, count) : size(static_cast<Section>(i)));
            out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(from + keep));
            // Fills a grown section with zeros; for a cut or unchanged one this adds nothing.
            out.resize(out.size() + (i == s ? size(s, count) : size(static_cast<Section>(i))) - keep, 0);
        }
        // The count is written only after the new buffer is in place. The loop finds the old
        // sections through the old counts, so changing one earlier would shift every section after
        // it.
        bytes_ = std::move(out);
        *counts()[s] = count;
    }

private:
    // Rounds up to a multiple of four, as Detour lays out its tiles: 5 becomes 8, and 8 stays 8.
    static std::size_t align(std::size_t n) { return (n + 3) & ~std::size_t{3}; }
    // The order must match Section and the item sizes in size(), as all three are indexed by the
    // same value.
    std::array<int*, kSections> counts() {
        dtMeshHeader& h = header();
        return {&h.vertCount, &h.polyCount, &h.maxLinkCount, &h.detailMeshCount, &h.detailVertCount, &h.detailTriCount,
                &h.bvNodeCount, &h.offMeshConCount};
    }
    std::size_t size(Section s, int count) {
        // Bytes per item: a vertex is three floats, 12 bytes, and a detail triangle is four single
        // bytes, three corner indices and one of edge flags.
        static constexpr std::size_t kItem[kSections] = {12, sizeof(dtPoly), sizeof(dtLink), sizeof(dtPolyDetail), 12, 4,
                                                         sizeof(dtBVNode), sizeof(dtOffMeshConnection)};
        return align(kItem[s] * static_cast<std::size_t>(count));
    }
    std::size_t size(Section s) { return size(s, *counts()[s]); }
    std::size_t offset(Section s) {
        // A section starts after the padded header and all the sections before it, each padded on
        // its own.
        std::size_t at = align(sizeof(dtMeshHeader));
        for (int i = 0; i < s; ++i) at += size(static_cast<Section>(i));
        return at;
    }
    template <class T>
    T* part(Section s) {
        return reinterpret_cast<T*>(bytes_.data() + offset(s));
    }
    std::vector<std::uint8_t> bytes_;
};

struct ForgedMesh {
    std::vector<std::uint8_t> fileHeader;  // magic, version, key, length, hash
    NavBakeSettings settings;
    std::int32_t tiles = 0, polygons = 0, islands = 0;
    std::uint8_t present = 0;
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    std::int32_t islandCount = 0;
    dtNavMeshParams params{};
    std::int32_t tileCount = 0;  // as written, which need not be tileData.size()
    std::vector<ForgedTile> tileData;

    static ForgedMesh read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses round the first iterator keep the compiler from taking this line
        // for a function declaration.
        const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ForgedMesh m;
        std::size_t at = 0;
        // Copies one field at its own size and moves on, so padding between this struct's members
        // never enters into it. No length is checked: read() needs a whole, well-formed file, such
        // as one just baked.
        auto get = [&](auto& v) {
            std::memcpy(&v, b.data() + at, sizeof v);
            at += sizeof v;
        };
        m.fileHeader.assign(b.begin(), b.begin() + kFileHeader);
        at = kFileHeader;
        get(m.settings), get(m.tiles), get(m.polygons), get(m.islands), get(m.present);
        get(m.boundsMin), get(m.boundsMax), get(m.islandCount), get(m.params), get(m.tileCount);
        for (std::int32_t i = 0; i < m.tileCount; ++i) {
            std::int32_t n = 0;
            get(n);
            // Each tile is stored as a 32-bit length followed by that many bytes.
            m.tileData.emplace_back(std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(at),
                                                              b.begin() + static_cast<std::ptrdiff_t>(at) + n));
            at += static_cast<std::size_t>(n);
        }
        return m;
    }
    void write(const std::string& path) const {
        std::vector<std::uint8_t> c;
        // The counterpart of get in read(); fields must be put in the same order and with the same
        // types, or everything after the first difference is misread.
        auto put = [&](const auto& v) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
            c.insert(c.end(), p, p + sizeof v);
        };
        put(settings), put(tiles), put(polygons), put(islands), put(present);
        put(boundsMin), put(boundsMax), put(islandCount), put(params), put(tileCount);
        for (const ForgedTile& t : tileData) {
            // The length comes from the bytes really held, not from the tile's header. A case that
            // only raises polyCount therefore gives a file whose lengths add up but whose tile is
            // too short for its header.
            put(static_cast<std::int32_t>(t.bytes().size()));
            c.insert(c.end(), t.bytes().begin(), t.bytes().end());
        }
        // Magic, version and key stay as the bake wrote them; only length and hash are replaced,
        // so the file still belongs to the same geometry and settings.
        std::vector<std::uint8_t> file = fileHeader;
        const std::uint64_t length = c.size();
        // The hash covers the content alone, not the file header that carries it.
        std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, as anyone reading the format can
        for (std::uint8_t byte : c) hash = (hash ^ byte) * 1099511628211ull;
        std::memcpy(file.data() + 20, &length, 8);
        std::memcpy(file.data() + 28, &hash, 8);
        file.insert(file.end(), c.begin(), c.end());
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the next bake opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()),
                                                                      static_cast<std::streamsize>(file.size()));
    }
    // 20 bytes of magic, version and key, then 8 of length at offset 20 and 8 of hash at offset
    // 28.
    static constexpr std::size_t kFileHeader = 36;
};

// The first leaf of a tile's bounding-volume tree (the root is an escape node).
dtBVNode& firstLeaf(ForgedTile& t) {
    // In Detour's tree a node with i of zero or more is a leaf naming a polygon; a negative i says
    // how many nodes to skip when its box is missed.
    for (int i = 0; i < t.header().bvNodeCount; ++i)
        if (t.bvNodes()[i].i >= 0) return t.bvNodes()[i];
    return t.bvNodes()[0];
}

// An edge of a polygon that leads to another polygon of its tile, and one that leads
// into the next tile.
int edgeWhere(ForgedTile& t, int& poly, bool toNextTile) {
    // poly is an output as well as the loop's counter: on a find it is left at the polygon whose
    // edge is returned.
    for (poly = 0; poly < t.header().polyCount; ++poly)
        for (int e = 0; e < t.polys()[poly].vertCount; ++e) {
            // Zero means no neighbour, a value with DT_EXT_LINK set is a portal to another tile,
            // and anything else is the neighbour's index in this tile plus one.
            const unsigned short n = t.polys()[poly].neis[e];
            if (toNextTile ? (n & DT_EXT_LINK) != 0 : (n != 0 && !(n & DT_EXT_LINK))) return e;
        }
    poly = 0;
    return 0;
}

// Every kind of forged structure is refused before Detour reads it: the file is rebaked,
// and the game walks the fresh mesh. Each of these once reached Detour, and several
// crashed in its destructor or its queries, or ran it out of memory.
TEST_F(NavCache, ForgedFilesWithAGoodHashAreCheckedAndRebuilt) {
    // One floor across three tiles, so that tiles meet at portal edges.
    f.boxes = {floorBox({0.f, -0.5f, 0.f}, {30.f, 0.5f, 10.f}), wallBox({0.f, 1.f, 0.f}, {0.5f, 1.f, 6.f}),
               floorBox({50.f, -0.5f, 0.f}, {4.f, 0.5f, 4.f})};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Forgery {
        const char* what;
        // A std::function rather than a plain pointer, because the NaN cases capture their value.
        std::function<void(ForgedMesh&)> apply;
    };
    // Cases that write a field directly leave the tile's length as it was, while those using
    // setCount keep length and header in agreement, so that a check of sizes alone would let them
    // through.
    const Forgery cases[] = {
        {"maxTiles 2^30", [](ForgedMesh& m) { m.params.maxTiles = 1 << 30; }},
        {"maxPolys beyond a reference's bits", [](ForgedMesh& m) { m.params.maxPolys = 1 << 30; }},
        {"maxTiles not a power of two", [](ForgedMesh& m) { m.params.maxTiles = 3; }},
        {"no tile width", [](ForgedMesh& m) { m.params.tileWidth = m.params.tileHeight = 0.f; }},
        {"tile width NaN", [nan](ForgedMesh& m) { m.params.tileWidth = m.params.tileHeight = nan; }},
        {"origin far away", [](ForgedMesh& m) { m.params.orig[0] = 1e30f; }},
        {"a million tiles in a small file", [](ForgedMesh& m) { m.tileCount = 1000000; }},
        {"negative tile count", [](ForgedMesh& m) { m.tileCount = -1; }},
        {"cell size NaN", [nan](ForgedMesh& m) { m.settings.cellSize = nan; }},
        {"bounds NaN", [nan](ForgedMesh& m) { m.boundsMax.x = nan; }},
        {"bounds far away", [](ForgedMesh& m) { m.boundsMin = Vec3(-1e30f); }},
        {"island count 2^30", [](ForgedMesh& m) { m.islandCount = m.islands = 1 << 30; }},
        {"counts that disagree with the tiles", [](ForgedMesh& m) { m.polygons += 7; }},
        {"tile shorter than its header says", [](ForgedMesh& m) { m.tileData[0].header().polyCount += 1; }},
        {"tile longer than its header says", [](ForgedMesh& m) { m.tileData[0].header().polyCount -= 1; }},
        {"one polygon fewer, neighbours still naming it",
         [](ForgedMesh& m) {
             ForgedTile& t = m.tileData[0];
             // The polygon count goes first because the next two calls read it back. With five
             // polygons this leaves four, four detail meshes and eight tree nodes: the sizes all
             // agree, and only the neighbour indices are wrong.
             t.setCount(ForgedTile::Polys, t.header().polyCount - 1);
             t.setCount(ForgedTile::DetailMeshes, t.header().polyCount);
             t.setCount(ForgedTile::BvNodes, 2 * t.header().polyCount);
         }},
        {"polygon vertex index past the vertices",
         [](ForgedMesh& m) { m.tileData[0].polys()[0].verts[1] = static_cast<unsigned short>(m.tileData[0].header().vertCount); }},
        {"polygon of seven vertices", [](ForgedMesh& m) { m.tileData[0].polys()[0].vertCount = 7; }},
        {"polygon of no vertices", [](ForgedMesh& m) { m.tileData[0].polys()[0].vertCount = 0; }},
        {"neighbour past the tile's polygons",
         [](ForgedMesh& m) {
             ForgedTile& t = m.tileData[0];
             int poly = 0;
             const int e = edgeWhere(t, poly, false);
             // Neighbours count from one, so in a tile of ten polygons 10 is the last good value
             // and 11 names a polygon that isn't there.
             t.polys()[poly].neis[e] = static_cast<unsigned short>(t.header().polyCount + 1);
         }},
        {"portal towards no side",
         [](ForgedMesh& m) {
             ForgedTile& t = m.tileData[0];
             int poly = 0;
             const int e = edgeWhere(t, poly, true);
             // The low bits of a portal name the side of the tile it faces, and Detour's tile
             // builder uses 0, 2, 4 and 6 for the four sides.
             t.polys()[poly].neis[e] = DT_EXT_LINK | 5;
         }},
        {"portal along no length",
         [](ForgedMesh& m) {
             ForgedTile& t = m.tileData[0];
             int poly = 0;
             const int e = edgeWhere(t, poly, true);
             dtPoly& p = t.polys()[poly];
             // Edge e runs from corner e to the next, wrapping from the last to the first; giving
             // both ends the same vertex leaves it without length.
             p.verts[(e + 1) % p.vertCount] = p.verts[e];
         }},
        {"off-mesh polygon", [](ForgedMesh& m) { m.tileData[0].polys()[0].areaAndtype |= DT_POLYTYPE_OFFMESH_CONNECTION << 6; }},
        {"off-mesh connection claimed",
         [](ForgedMesh& m) { m.tileData[0].setCount(ForgedTile::OffMeshCons, 1); }},
        {"no room for links", [](ForgedMesh& m) { m.tileData[0].setCount(ForgedTile::Links, 0); }},
        {"detail triangles past the tile's",
         [](ForgedMesh& m) { m.tileData[0].detailMeshes()[0].triBase = static_cast<unsigned>(m.tileData[0].header().detailTriCount); }},
        {"detail vertex past the tile's", [](ForgedMesh& m) { m.tileData[0].detailTris()[0] = 250; }},
        {"polygon without detail triangles", [](ForgedMesh& m) { m.tileData[0].detailMeshes()[0].triCount = 0; }},
        {"detail mesh without a boundary edge",
         [](ForgedMesh& m) {
             ForgedTile& t = m.tileData[0];
             const dtPolyDetail& d = t.detailMeshes()[0];
             // The fourth byte of each detail triangle flags which of its edges lie on the
             // polygon's outline. With triBase 2 and i = 1 that is byte 3 * 4 + 3 = 15. Detour
             // looks for the nearest outline edge by these flags, and here it would find none.
             for (unsigned i = 0; i < d.triCount; ++i) t.detailTris()[(d.triBase + i) * 4 + 3] = 0;
         }},
        {"fewer detail meshes than polygons",
         [](ForgedMesh& m) { m.tileData[0].setCount(ForgedTile::DetailMeshes, m.tileData[0].header().polyCount - 1); }},
        {"tree leaf past the polygons",
         [](ForgedMesh& m) { firstLeaf(m.tileData[0]).i = m.tileData[0].header().polyCount + 3; }},
        {"tree escape past its end", [](ForgedMesh& m) { m.tileData[0].bvNodes()[0].i = -(m.tileData[0].header().bvNodeCount + 9); }},
        {"vertex NaN", [nan](ForgedMesh& m) { m.tileData[0].verts()[1] = nan; }},
        {"vertex far outside its tile", [](ForgedMesh& m) { m.tileData[0].verts()[0] = 1e30f; }},
        {"tile bounds NaN", [nan](ForgedMesh& m) { m.tileData[0].header().bmin[0] = nan; }},
        {"tree quantised past 16 bits", [](ForgedMesh& m) { m.tileData[0].header().bvQuantFactor = 1e30f; }},
        {"tile off the grid", [](ForgedMesh& m) { m.tileData[0].header().x = 1 << 20; }},
        {"tile on another layer", [](ForgedMesh& m) { m.tileData[0].header().layer = 3; }},
    };
    f.bake();
    ASSERT_FALSE(f.nav->meshFromCache());
    const ForgedMesh genuine = ForgedMesh::read(path());
    // The portal cases need a tile that borders on another.
    ASSERT_GE(genuine.tileData.size(), 2u);
    {
        int poly = 0;
        // A copy, because edgeWhere takes a tile it may change and genuine is const.
        ForgedTile first = genuine.tileData[0];
        edgeWhere(first, poly, true);
        ASSERT_LT(poly, first.header().polyCount) << "the floor crosses into the next tile";
    }
    for (const Forgery& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the untouched mesh, so that a refusal is due to this one change
        // and not to those before it.
        ForgedMesh forged = genuine;
        c.apply(forged);
        forged.write(path());
        f.nav->sceneUnloading(*f.engine);
        f.engine->log().clear();
        f.bake();
        EXPECT_FALSE(f.nav->meshFromCache());
        EXPECT_TRUE(logSays("baking it again"));
        EXPECT_EQ(f.nav->mesh().stats().islands, 2);
        std::vector<Vec3> corners;
        // From one end of the long floor to the other, so the path has to cross tile borders as
        // well as go round the wall.
        EXPECT_TRUE(f.nav->mesh().findPath({-20.f, 0.f, 0.f}, {20.f, 0.f, 0.f}, corners));
        EXPECT_TRUE(f.nav->mesh().nearestOnIsland({50.f, 0.f, 0.f}, 0).valid());
    }
    // The file left behind is the fresh bake's, and it is trusted again.
    f.nav->sceneUnloading(*f.engine);
    // No forgery is written after the loop, so this load meets the file that the last case's bake
    // stored.
    f.bake();
    EXPECT_TRUE(f.nav->meshFromCache());
}

std::string bytesOf(const fs::path& p) {
    // Binary mode, so that the bytes compare exactly as they lie on disk.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Links planted in the cache folder are never followed: not to write a mesh through
// them (an outside file overwritten, the entry left a link to it), not to read one,
// not to date one; the entry ends up a file of its own.
TEST_F(NavCache, LinksInTheCacheFolderAreNeverFollowed) {
    f.bake();  // makes the folder and a first file
    const fs::path entry = path();
    const fs::path outside = f.folder->root / "outside";
    const std::string outsideText = "the player's own file\n";
    struct Plant {
        const char* what;
        std::function<void()> plant;
    };
    const Plant cases[] = {
        {"link where the new file is written", [&] { fs::create_symlink(outside, entry.string() + ".new"); }},
        {"dangling link where the new file is written",
         [&] {
             // With its target gone the link dangles, and opening it for writing in the ordinary
             // way would create the target.
             fs::remove(outside);
             fs::create_symlink(outside, entry.string() + ".new");
         }},
        {"link in place of the entry", [&] { fs::create_symlink(outside, entry); }},
        {"link in place of the entry, to a good mesh",
         [&] {
             // Replaces the text with a valid mesh, so that the content gives no reason to refuse
             // it; only its being reached through a link does.
             fs::copy_file(entry.string() + ".good", outside, fs::copy_options::overwrite_existing);
             fs::create_symlink(outside, entry);
         }},
    };
    // Set aside before the loop, since every round removes the entry.
    fs::copy_file(entry, entry.string() + ".good");
    for (const Plant& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the outside file back as it was, after a round that removed it or made it a mesh.
        std::ofstream(outside, std::ios::trunc) << outsideText;
        // A link can't be created under a name already taken, so the entry has to go before the
        // cases that plant one there.
        fs::remove(entry);
        c.plant();
        // Taken after planting, because the last case changes the outside file itself.
        const std::string before = fs::exists(outside) ? bytesOf(outside) : "";
        std::error_code ec;
        // The error code keeps this from throwing when the outside file doesn't exist, as in the
        // dangling case.
        const auto outsideTime = fs::last_write_time(outside, ec);
        f.nav->sceneUnloading(*f.engine);
        f.bake();
        EXPECT_FALSE(f.nav->meshFromCache()) << "a mesh is read only from a file in the folder";
        // symlink_status describes the entry itself, where status would follow a link and report
        // on its target.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry))) << "the entry is a file of its own";
        if (std::string(c.what).find("dangling") != std::string::npos) {
            EXPECT_FALSE(fs::exists(outside)) << "a dangling link's target is never made";
        } else {
            EXPECT_EQ(bytesOf(outside), before) << "nothing is written outside the folder";
            // Catches a cache that marks an entry as used by setting its date through the link,
            // which would leave the bytes alone.
            EXPECT_EQ(fs::last_write_time(outside), outsideTime);
        }
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(fs::is_symlink(e.symlink_status()) && e.path().filename().string().starts_with(entry.filename().string()) &&
                         e.path() != entry.string() + ".new")
                << e.path() << " was left a link";
        // Clears a planted link if it is still there, so the next round can plant its own;
        // removing a name that doesn't exist is no error.
        fs::remove(entry.string() + ".new");
        f.nav->sceneUnloading(*f.engine);
        f.bake();
        EXPECT_TRUE(f.nav->meshFromCache()) << "the fresh file is trusted";
    }
}

// The folder keeps the meshes used last, by its own record of use rather than by the
// files' dates: files dated in the future (a clock set wrong, a copied folder) once
// had the meshes just written deleted in their place.
TEST(NavCacheFolder, KeepsTheMeshesUsedLastWhateverTheFilesSayOfTheirDates) {
    SceneFolder folder;
    const fs::path dir = folder.root / "navmesh-cache";
    NavMeshCache cache(dir.string());
    NavMesh mesh;
    std::string error;
    // Baked once and stored under many keys, since this test is about which files stay and not
    // what they hold.
    ASSERT_TRUE(mesh.bake(twoFloorsAndAWall(), NavBakeSettings{}, error)) << error;
    std::vector<std::uint8_t> content;

    // 450 meshes of some other run, all dated a year ahead.
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(cache.store(1, mesh, error)) << error;
    ::umask(umask);
    // Under the umask of 022 set above, a folder made in the ordinary way would get 0755, so
    // owner-only access must come from the cache itself.
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << "the player's own folder";
    fs::create_directories(dir);
    const auto future = fs::file_time_type::clock::now() + std::chrono::hours(24 * 365);
    for (std::uint64_t k = 1000; k < 1450; ++k) {
        // Plain copies under other names, made behind the cache's back, so it has no record of
        // their use. The test never loads them.
        fs::copy_file(cache.pathFor(1), cache.pathFor(k));
        fs::last_write_time(cache.pathFor(k), future);
    }
    // Only the foreign files are left, so mesh 1 is written anew in the loop below.
    fs::remove(cache.pathFor(1));
    const auto meshFiles = [&] {
        std::size_t n = 0;
        // Adds one for each file with this extension, so anything else the cache keeps in the
        // folder isn't counted.
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".navmesh";
        return n;
    };
    for (std::uint64_t k = 1; k <= 3; ++k) {
        ASSERT_TRUE(cache.store(k, mesh, error)) << error;
        // Checks all the meshes stored so far and not just the newest: each was written after the
        // foreign files and must outlast them despite their later dates.
        for (std::uint64_t j = 1; j <= k; ++j) EXPECT_TRUE(fs::exists(cache.pathFor(j))) << "mesh " << j << " of " << k;
        EXPECT_LE(meshFiles(), NavMeshCache::kMaxFiles);
    }

    // A mesh read again counts as used, however old its file looks; the one used
    // longest ago goes first.
    for (std::uint64_t k = 4; k <= NavMeshCache::kMaxFiles; ++k) ASSERT_TRUE(cache.store(k, mesh, error)) << error;
    // Exactly keys 1 to kMaxFiles should remain, so the next new key has to push one out.
    EXPECT_EQ(meshFiles(), NavMeshCache::kMaxFiles);
    fs::last_write_time(cache.pathFor(1), fs::file_time_type::clock::now() - std::chrono::hours(24 * 3650));
    NavMesh back;
    std::string why;
    // Reading mesh 1 makes it the latest used and leaves mesh 2 as the one unused longest.
    ASSERT_EQ(cache.load(1, back, why), NavMeshCache::Lookup::Loaded) << why;
    // Key 100 has to lie above kMaxFiles: were it already stored, nothing would need to go.
    ASSERT_TRUE(cache.store(100, mesh, error)) << error;
    EXPECT_TRUE(fs::exists(cache.pathFor(1))) << "read just now";
    EXPECT_TRUE(fs::exists(cache.pathFor(100))) << "written just now";
    EXPECT_FALSE(fs::exists(cache.pathFor(2))) << "used longest ago";
    EXPECT_EQ(meshFiles(), NavMeshCache::kMaxFiles);
}

TEST(NavMeshBytes, BytesThatAreNotAMeshAreRefusedAndLeaveItEmpty) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake(twoFloorsAndAWall(), NavBakeSettings{}, error)) << error;
    std::vector<std::uint8_t> bytes;
    mesh.writeTo(bytes);
    NavMesh back;
    // The whole buffer must load first, so that the refusals below are due to the length alone.
    ASSERT_TRUE(back.readFrom(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(back.stats().polygons, mesh.stats().polygons);
    // Every shorter prefix is refused, never read past its end.
    for (std::size_t n : {std::size_t{0}, std::size_t{7}, bytes.size() / 3, bytes.size() - 1}) {
        // A new mesh for each length, so that being empty afterwards says something about this
        // attempt only.
        NavMesh cut;
        EXPECT_FALSE(cut.readFrom(bytes.data(), n, error)) << n;
        EXPECT_TRUE(cut.empty());
    }
    // One byte too many: the reader has to use up exactly the length it is given.
    bytes.push_back(0);
    NavMesh longer;
    EXPECT_FALSE(longer.readFrom(bytes.data(), bytes.size(), error)) << "trailing bytes";
}

}  // namespace
}  // namespace bp::test
