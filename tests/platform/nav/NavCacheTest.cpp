// Baked meshes kept between runs: a second load of the same geometry reads the
// mesh back (same paths, same islands); a moved collider, other settings or a
// damaged file mean a fresh bake, never a mesh taken on trust.
#include <filesystem>
#include <fstream>

#include "NavFixture.h"
#include "platform/nav/NavMeshCache.h"

namespace bp::test {
namespace {

namespace fs = std::filesystem;

// Two floors joined by nothing (two islands) and a wall to walk round.
std::vector<NavBox> twoFloorsAndAWall() {
    // The first floor spans 10 m each way from the origin with its top at y = 0. The second runs
    // from x = 35 to 45, so 25 m of nothing separates the two. The wall covers x from -0.5 to 0.5
    // and z from -6 to 6, which leaves about 4 m of floor at either end to walk round it.
    return {floorBox({0.f, -0.5f, 0.f}, {10.f, 0.5f, 10.f}), floorBox({40.f, -0.5f, 0.f}, {5.f, 0.5f, 5.f}),
            wallBox({0.f, 1.f, 0.f}, {0.5f, 1.f, 6.f})};
}

struct NavCache : ::testing::Test {
    NavFixture f;
    // Declared after f because its initializer reads f.folder; members are built in declaration
    // order.
    fs::path dir = f.folder->root / "navmesh-cache";

    void SetUp() override {
        f.boxes = twoFloorsAndAWall();
        f.nav->setCache(NavMeshCache(dir.string()));
    }
    // The name is worked out from the boxes and settings as they are now, not as they were at the
    // last bake. A test that changes f.boxes must save the old path first.
    std::string path() const {
        return f.nav->cache().pathFor(NavMeshCache::keyFor(f.boxes, f.nav->settings()));
    }
    // Searches every line logged since the last clear, so a message from an earlier bake also
    // counts. Clear the log first when the message must come from one particular load.
    bool logSays(const std::string& text) const {
        for (const std::string& l : f.engine->log().lines())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The ends lie on opposite sides of the wall at z = 0, so the straight line between them is
    // blocked. EXPECT does not stop a failed search from returning its corners, which is why
    // callers also check the size.
    std::vector<Vec3> pathRoundTheWall() const {
        std::vector<Vec3> corners;
        EXPECT_TRUE(f.nav->mesh().findPath({-5.f, 0.f, 0.f}, {5.f, 0.f, 0.f}, corners));
        return corners;
    }
};

TEST_F(NavCache, SecondLoadReadsTheMeshTheFirstBaked) {
    f.bake();
    ASSERT_FALSE(f.nav->meshFromCache());
    ASSERT_TRUE(fs::exists(path()));
    const std::vector<Vec3> baked = pathRoundTheWall();
    const NavBakeStats bakedStats = f.nav->mesh().stats();
    ASSERT_GT(baked.size(), 2u) << "the wall is in the way";

    f.nav->sceneUnloading(*f.engine);
    f.bake();
    EXPECT_TRUE(f.nav->meshFromCache());
    EXPECT_TRUE(logSays("read from the cache"));
    EXPECT_EQ(f.nav->mesh().stats().polygons, bakedStats.polygons);
    EXPECT_EQ(f.nav->mesh().stats().islands, 2);
    const std::vector<Vec3> cached = pathRoundTheWall();
    ASSERT_EQ(cached.size(), baked.size());
    for (std::size_t i = 0; i < cached.size(); ++i) EXPECT_LT(glm::distance(cached[i], baked[i]), 1e-4f) << i;
    // The boxes searched reach only 1 m sideways: x from 39 to 41 on the far floor, and z from 7
    // to 9 on the near one, past the wall's end at z = 6. Neither query can pick up the other
    // floor.
    EXPECT_NE(f.nav->mesh().nearest({40.f, 0.f, 0.f}, {1.f, 2.f, 1.f}).island,
              f.nav->mesh().nearest({0.f, 0.f, 8.f}, {1.f, 2.f, 1.f}).island);
    NavAgent& a = f.agent("Walker", {-5.f, 0.f, 0.f});
    ASSERT_TRUE(a.setDestination({5.f, 0.f, 0.f}));
    f.seconds(8.f);
    const Vec3 placedAt = a.transform().position();
    // The target borrows the agent's own height, so only the distance over the ground counts
    // towards the 0.5 m.
    EXPECT_LT(glm::distance(placedAt, Vec3(5.f, placedAt.y, 0.f)), 0.5f) << "agents walk the cached mesh";
}

TEST_F(NavCache, MovedColliderOrOtherSettingsBakeAfresh) {
    f.bake();
    // Kept before the box moves, since path() follows the current boxes.
    const std::string first = path();
    f.boxes[2].center.z += 3.f;  // the wall moved
    f.nav->rebuild(*f.engine);
    EXPECT_FALSE(f.nav->meshFromCache());
    EXPECT_NE(path(), first);
    EXPECT_TRUE(fs::exists(path()));

    // Both keys use the same boxes, so a difference can only come from the agent radius.
    const std::uint64_t before = NavMeshCache::keyFor(f.boxes, NavBakeSettings{});
    NavBakeSettings wider;
    wider.agentRadius = 1.f;
    EXPECT_NE(NavMeshCache::keyFor(f.boxes, wider), before);
    f.bake({{"navigation", {{"agentRadius", 1.0}}}});
    EXPECT_FALSE(f.nav->meshFromCache());
    EXPECT_FLOAT_EQ(f.nav->mesh().settings().agentRadius, 1.f);
}

// Each kind of damage is caught before Detour sees the bytes; the file is replaced
// by a fresh bake and the game says so once.
TEST_F(NavCache, DamagedFilesAreRebuiltNotTrusted) {
    struct Damage {
        const char* what;
        void (*apply)(const std::string& path);
    };
    // Lambdas without captures convert to the plain function pointer in Damage.
    const Damage cases[] = {
        {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
        {"one byte flipped",
         [](const std::string& p) {
             // Opening for both input and output keeps the existing contents; output alone would
             // truncate the file and turn this into the "empty" case. The write replaces one byte
             // 40 from the end, and the file keeps its size.
             std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(static_cast<std::streamoff>(fs::file_size(p) - 40));
             io.put('\x5a');
         }},
        {"another format version",
         [](const std::string& p) {
             std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(8);
             io.put('\x7f');
         }},
        {"empty", [](const std::string& p) { std::ofstream(p, std::ios::trunc); }},
        {"a folder", [](const std::string& p) {
             // The path still exists but cannot be read as a file. The last load of the loop then
             // requires that a stored mesh has taken the folder's place.
             fs::remove(p);
             fs::create_directory(p);
         }},
    };
    // Every case goes through three loads: one to have a good file to damage, one that must reject
    // it and bake, and one that must read the replacement. As each ends with a good file, the
    // cases do not depend on their order.
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        f.nav->sceneUnloading(*f.engine);
        f.bake();  // bakes or reads a good file
        d.apply(path());
        f.nav->sceneUnloading(*f.engine);
        // Without this, the rebuild message of the previous case would satisfy the check below.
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

TEST(NavMeshBytes, BytesThatAreNotAMeshAreRefusedAndLeaveItEmpty) {
    NavMesh mesh;
    std::string error;
    ASSERT_TRUE(mesh.bake(twoFloorsAndAWall(), NavBakeSettings{}, error)) << error;
    std::vector<std::uint8_t> bytes;
    mesh.writeTo(bytes);
    NavMesh back;
    ASSERT_TRUE(back.readFrom(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(back.stats().polygons, mesh.stats().polygons);
    // Every shorter prefix is refused, never read past its end.
    for (std::size_t n : {std::size_t{0}, std::size_t{7}, bytes.size() / 3, bytes.size() - 1}) {
        NavMesh cut;
        EXPECT_FALSE(cut.readFrom(bytes.data(), n, error)) << n;
        EXPECT_TRUE(cut.empty());
    }
    // One byte too many must be refused as well, so the reader has to account for the whole
    // buffer. data() is asked for again afterwards because push_back may move the storage.
    bytes.push_back(0);
    NavMesh longer;
    EXPECT_FALSE(longer.readFrom(bytes.data(), bytes.size(), error)) << "trailing bytes";
}

}  // namespace
}  // namespace bp::test
