// The city in the gameplay scene, loaded as the game loads it (every component type,
// every system, headless): what the missions, the traffic and the navigation rely on.
// Positions here are the landmark table of assets/prefabs/city/README.md; a landmark
// that moves without its table fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "app/PlatformSetup.h"
#include "mission/LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/PathMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "state/GameConstants.h"
#include "world/MyWayPoint.h"

namespace bp {
namespace {

std::string materialOf(const Object* o) {
    const MeshRenderer* m = o ? o->getComponent<MeshRenderer>() : nullptr;
    return m ? m->material(0) : "";
}

class CityScene : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GameConstants::resetAll();
        GameConstants::activeMode = 0;  // free roam: no level switched on over the city
        registry_ = new Registry;
        registerPlatformTypes(*registry_);
        registerGameTypes(*registry_);
        std::string error;
        engine_ = new Engine(*registry_, EngineOptions{});
        installPlatform(*engine_, {});
        loaded_ = engine_->loadSceneNow("GamePlay", error);
        ASSERT_TRUE(loaded_) << error;
        engine_->runFrame(1.f / 60.f);
        engine_->system<PhysicsWorld>()->syncTransforms();
    }
    static void TearDownTestSuite() {
        delete engine_;
        delete registry_;
        engine_ = nullptr;
        registry_ = nullptr;
        GameConstants::resetAll();
    }
    void SetUp() override { ASSERT_TRUE(loaded_); }

    static Object* find(const std::string& name) { return engine_->scene().find(name, true); }
    static Object* city(const std::string& below) {
        Object* c = find("City");
        return c ? c->findPath(below) : nullptr;
    }
    static PhysicsWorld& physics() { return *engine_->system<PhysicsWorld>(); }
    static const NavMesh& nav() { return engine_->system<NavigationSystem>()->mesh(); }
    // What a body falling from high above (x, z) lands on.
    static bool dropOnto(float x, float z, RaycastHit& hit, float from = 140.f) {
        QueryOptions o;
        o.includeTriggers = false;
        o.ignore = find("Hero");
        return physics().raycast({x, from, z}, {0.f, -1.f, 0.f}, from + 10.f, hit, o);
    }

    inline static Registry* registry_ = nullptr;
    inline static Engine* engine_ = nullptr;
    inline static bool loaded_ = false;
};

// The avenue in front of the level 9 start, the middle of the street network.
const Vec3 kMainAvenue{10.f, 0.f, 0.f};

// The city's mesh as the cache keeps it reads back whole: every check a file from
// elsewhere must pass, our own bake of the largest scene passes.
TEST_F(CityScene, BakedMeshReadsBackThroughTheCacheChecks) {
    ASSERT_FALSE(nav().empty());
    std::vector<std::uint8_t> bytes;
    nav().writeTo(bytes);
    NavMesh back;
    std::string error;
    ASSERT_TRUE(back.readFrom(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(back.stats().tiles, nav().stats().tiles);
    EXPECT_EQ(back.stats().polygons, nav().stats().polygons);
    EXPECT_EQ(back.stats().islands, nav().stats().islands);
    std::vector<std::uint8_t> again;
    back.writeTo(again);
    EXPECT_TRUE(again == bytes) << "the islands worked out again are the bake's";
}

TEST_F(CityScene, StreetsLandmarksAndEstateAreOneWalkableNetwork) {
    ASSERT_FALSE(nav().empty());
    const NavPoint street = nav().nearest(kMainAvenue, {1.f, 1.f, 1.f});
    ASSERT_TRUE(street.valid());
    struct Site {
        const char* what;
        Vec3 at;
    };
    const Site sites[] = {
        {"hospital drop-off", {-62.5f, 0.12f, 49.f}},      {"gas station forecourt", {31.f, 0.15f, -9.f}},
        {"bank ATM front", {-10.f, 0.12f, 12.6f}},         {"bank doors", {-1.5f, 0.48f, 1.5f}},
        {"mall hall, by the fountain", {100.f, 0.15f, 52.f}}, {"police yard", {-20.f, 0.15f, -62.f}},
        {"office, street before the fire", {100.f, 0.f, -40.f}}, {"park", {-80.f, 0.15f, -18.f}},
        {"plaza", {40.f, 0.15f, -62.f}},                   {"promenade", {-60.f, 0.12f, 152.f}},
        {"bridge 1", {10.f, 0.f, 175.f}},                  {"bridge 2", {130.f, 0.f, 175.f}},
        {"estate drop-off", {70.f, 0.17f, 236.5f}},        {"outer ring, south-west", {-110.f, 0.f, -100.f}},
    };
    std::vector<Vec3> corners;
    for (const Site& s : sites) {
        const NavPoint p = nav().nearest(s.at, {1.f, 0.6f, 1.f});
        ASSERT_TRUE(p.valid()) << s.what;
        EXPECT_EQ(p.island, street.island) << s.what;
        EXPECT_NEAR(p.position.y, s.at.y, 0.25f) << s.what;
        bool complete = false;
        EXPECT_TRUE(nav().findPath(kMainAvenue, s.at, corners, &complete)) << s.what;
        EXPECT_TRUE(complete) << s.what;
    }
}

TEST_F(CityScene, WalkableRoofsAreIslandsOfTheirOwnAtTheirHeight) {
    const NavPoint street = nav().nearest(kMainAvenue, {1.f, 1.f, 1.f});
    struct Roof {
        const char* what;
        Vec3 at;
    };
    const Roof roofs[] = {{"skyscraper", {38.f, 92.4f, 48.f}},     {"skyscraper podium", {54.f, 8.14f, 64.f}},
                          {"office", {100.f, 33.22f, -17.f}},      {"hospital", {-94.f, 24.19f, 40.f}},
                          {"mall", {100.f, 9.52f, 66.f}},          {"estate house", {60.f, 11.2f, 253.f}}};
    for (const Roof& r : roofs) {
        const NavPoint p = nav().nearest(r.at, {1.5f, 1.f, 1.5f});
        ASSERT_TRUE(p.valid()) << r.what;
        EXPECT_NE(p.island, street.island) << r.what;
        EXPECT_NEAR(p.position.y, r.at.y, 0.35f) << r.what;
    }
}

TEST_F(CityScene, LandingFromAboveMeetsRoofsPavementsStreetsAndTheRiver) {
    struct Drop {
        float x, z;
        const char* material;
        float height;
    };
    const Drop drops[] = {
        {10.f, -60.f, "Road", 0.f},          {-43.f, -70.f, "Sidewalk", 0.12f}, {38.f, 48.f, "RoofTop", 92.28f + 0.12f},
        {-62.5f, 49.f, "Sidewalk", 0.12f},   {31.f, -3.5f, "Concrete", 0.37f},   {50.f, 175.f, "RiverWater", -2.f},
        {10.f, 175.f, "Road", 0.f},          {100.f, 56.f, "Glass", 9.42f},  {-300.f, -300.f, "Meadow", 0.f},
    };
    for (const Drop& d : drops) {
        RaycastHit hit;
        ASSERT_TRUE(dropOnto(d.x, d.z, hit)) << d.x << ", " << d.z;
        EXPECT_EQ(materialOf(hit.object), d.material) << d.x << ", " << d.z << ": " << hit.object->name();
        EXPECT_NEAR(hit.point.y, d.height, 0.02f) << d.x << ", " << d.z << ": " << hit.object->name();
    }
}

TEST_F(CityScene, TheRiverIsASolidColliderTaggedWater) {
    Object* water = city("River/Water");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->tag(), "Water");
    BoxCollider* box = water->getComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isTrigger());
    EXPECT_FALSE(box->walkable());
    // A hero falling off the promenade meets it; one crossing the bridge does not.
    RaycastHit hit;
    ASSERT_TRUE(dropOnto(-40.f, 170.f, hit));
    EXPECT_EQ(hit.object, water);
    ASSERT_TRUE(dropOnto(10.f, 170.f, hit));
    EXPECT_NE(hit.object, water);
}

void collectRenderers(Object& o, std::vector<const MeshRenderer*>& out) {
    if (const MeshRenderer* m = o.getComponent<MeshRenderer>()) out.push_back(m);
    for (const auto& c : o.children()) collectRenderers(*c, out);
}

// Every material the city names exists, and none that lays its texture out in
// world space sits on a round mesh: the box projection flips plane from pixel to
// pixel there, and the software renderer takes seconds over each such frame.
TEST_F(CityScene, MaterialsAreKnownAndRoundShapesCarryNoWorldSpaceTexture) {
    std::vector<const MeshRenderer*> renderers;
    collectRenderers(*find("City"), renderers);
    ASSERT_GT(renderers.size(), 1000u);
    const MaterialLibrary& library = engine_->system<RenderSystem>()->materials();
    for (const MeshRenderer* m : renderers) {
        const PrimitiveKind k = m->mesh;
        const bool flat = k == PrimitiveKind::Cube || k == PrimitiveKind::Plane || k == PrimitiveKind::Quad;
        for (const std::string& name : m->materials) {
            const Material* mat = library.find(name);
            ASSERT_TRUE(mat) << m->object().name() << ": " << name;
            if (!flat) {
                EXPECT_TRUE(mat->texture.empty() || mat->worldScale <= 0.f) << m->object().name() << ": " << name;
            }
        }
    }
}

// A ball the size of a car, swept from each point of a path to the next at its
// height, meets nothing: no building, lamp, tree or railing stands in a lane.
void expectClearPath(PhysicsWorld& world, Object& path, float clearance, float radius, const char* ground,
                     float groundHeight, const Object* ignore) {
    SCOPED_TRACE(path.name());
    const auto& points = path.children();
    ASSERT_GE(points.size(), 4u);
    QueryOptions o;
    o.includeTriggers = false;
    o.ignore = ignore;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3 a = points[i]->transform().position();
        const Vec3 b = points[(i + 1) % points.size()]->transform().position();
        SCOPED_TRACE(points[i]->name());
        RaycastHit hit;
        ASSERT_TRUE(world.raycast(a + Vec3(0.f, 5.f, 0.f), {0.f, -1.f, 0.f}, 10.f, hit, o));
        EXPECT_EQ(materialOf(hit.object), ground) << hit.object->name();
        EXPECT_NEAR(hit.point.y, groundHeight, 0.02f);
        const Vec3 up(0.f, clearance, 0.f);
        const float length = glm::length(b - a);
        if (world.sphereCast(a + up, radius, b - a, length, hit, o))
            ADD_FAILURE() << "towards " << points[(i + 1) % points.size()]->name() << " it meets "
                          << hit.object->name() << " after " << hit.distance << " m";
    }
}


// The cars and walkers on the paths are taken off the streets while the lanes are
// swept: what must be clear is the town itself.
class OffTheStreets {
public:
    OffTheStreets(Object* traffic, Object* walkers, PhysicsWorld& physics)
        : traffic_(traffic), walkers_(walkers), physics_(physics) {
        set(false);
    }
    ~OffTheStreets() { set(true); }
    OffTheStreets(const OffTheStreets&) = delete;
    OffTheStreets& operator=(const OffTheStreets&) = delete;

private:
    void set(bool on) {
        if (traffic_) traffic_->setActive(on);
        if (walkers_) walkers_->setActive(on);
        physics_.syncTransforms();
    }
    Object* traffic_;
    Object* walkers_;
    PhysicsWorld& physics_;
};

TEST_F(CityScene, TrafficPathsKeepToTheRoadWithNothingInTheirLanes) {
    Object* paths = city("TrafficPaths");
    ASSERT_TRUE(paths);
    ASSERT_GE(paths->children().size(), 5u);
    OffTheStreets off(city("Traffic"), city("Walkers"), physics());
    for (const auto& p : paths->children()) expectClearPath(physics(), *p, 1.2f, 1.1f, "Road", 0.f, find("Hero"));
}

TEST_F(CityScene, WalkerPathsKeepToThePavements) {
    Object* paths = city("WalkerPaths");
    ASSERT_TRUE(paths);
    ASSERT_GE(paths->children().size(), 5u);
    OffTheStreets off(city("Traffic"), city("Walkers"), physics());
    for (const auto& p : paths->children())
        expectClearPath(physics(), *p, 1.f, 0.35f, "Sidewalk", 0.12f, find("Hero"));
}

// Every path has its traffic: a car or walker set on it, which starts on the path
// heading along it (not across a block to some far point).
TEST_F(CityScene, EveryPathCarriesTrafficThatStartsOnIt) {
    struct Group {
        const char* movers;
        const char* paths;
    };
    for (const Group g : {Group{"Traffic", "TrafficPaths"}, Group{"Walkers", "WalkerPaths"}}) {
        SCOPED_TRACE(g.movers);
        Object* movers = city(g.movers);
        Object* paths = city(g.paths);
        ASSERT_TRUE(movers && paths);
        for (const auto& path : paths->children()) {
            int on = 0;
            for (const auto& m : movers->children()) {
                const Ref<Object>* p = nullptr;
                if (auto* car = m->getComponent<PathMover>()) p = &car->path;
                if (auto* walker = m->getComponent<MyWayPoint>()) p = &walker->path;
                ASSERT_TRUE(p) << m->name();
                if (p->get() == path.get()) ++on;
            }
            EXPECT_GE(on, 1) << path->name();
        }
    }
}

// Level 9's drive: a car-sized ball goes from the main avenue over bridge 1, along the
// north road and through the estate's gate up to the drop-off before the house.
TEST_F(CityScene, TheEstateIsADriveFromTheMainAvenueOverTheBridge) {
    const Vec3 route[] = {{12.5f, 0.f, -10.f},   {12.5f, 0.f, 140.f},  {12.5f, 0.f, 197.5f},
                          {70.f, 0.f, 197.5f},   {70.f, 0.12f, 214.f}, {70.f, 0.17f, 236.5f}};
    OffTheStreets off(city("Traffic"), city("Walkers"), physics());
    QueryOptions o;
    o.includeTriggers = false;
    o.ignore = find("Hero");
    for (std::size_t i = 0; i + 1 < std::size(route); ++i) {
        const Vec3 up(0.f, 1.3f, 0.f);
        const Vec3 a = route[i] + up, b = route[i + 1] + up;
        RaycastHit hit;
        if (physics().sphereCast(a, 1.1f, b - a, glm::length(b - a), hit, o))
            ADD_FAILURE() << "leg " << i + 1 << " meets " << hit.object->name() << " after " << hit.distance << " m";
    }
    RaycastHit hit;
    ASSERT_TRUE(dropOnto(70.f, 236.5f, hit));
    EXPECT_NEAR(hit.point.y, 0.17f, 0.02f) << hit.object->name();
}

// Free roam puts the hero at the start of one of levels 1 to 6: six places on open
// street on the town's one walkable network, with room round the hero and above him
// to take off, well apart from each other.
TEST_F(CityScene, FreeRoamStartsStandOnOpenStreetsSpreadOverTheTown) {
    const LevelManager* lm = find("LevelManager")->getComponent<LevelManager>();
    ASSERT_TRUE(lm);
    ASSERT_GE(lm->startingPoints.size(), std::size_t(LevelManager::kFreeModeStarts));
    const NavPoint street = nav().nearest(kMainAvenue, {1.f, 1.f, 1.f});
    QueryOptions o;
    o.includeTriggers = false;
    o.ignore = find("Hero");
    std::vector<Vec3> at;
    for (int i = 0; i < LevelManager::kFreeModeStarts; ++i) {
        const Object* s = lm->startingPoints[i].get();
        ASSERT_TRUE(s);
        SCOPED_TRACE(s->name());
        const Vec3 p = s->transform().position();
        at.push_back(p);
        RaycastHit hit;
        ASSERT_TRUE(physics().raycast(p + Vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 3.f, hit, o));
        EXPECT_NEAR(hit.point.y, p.y, 0.02f) << hit.object->name();
        EXPECT_FALSE(physics().sphereCast(p + Vec3(0.f, 0.9f, 0.f), 1.f, {0.f, 1.f, 0.f}, 20.f, hit, o))
            << hit.object->name();
        const NavPoint n = nav().nearest(p, {1.f, 0.5f, 1.f});
        ASSERT_TRUE(n.valid());
        EXPECT_EQ(n.island, street.island);
    }
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t j = i + 1; j < at.size(); ++j)
            EXPECT_GT(glm::length(at[i] - at[j]), 60.f) << "starts " << i + 1 << " and " << j + 1;
}

// The points a mission sends the hero to stand on the ground they mark (neither
// floating nor sunk), with room round them (no lamp post or wall within a metre to
// stop him short of the trigger), and on the walkable network from the main avenue,
// so the hero reaches each on foot as well as by air.
TEST_F(CityScene, MissionPointsStandOnTheWalkableNetwork) {
    const char* points[] = {"Level1/Start1",  "Level1/Level2Start", "Level1/DropOff1",
                            "Level2/Start2",  "Level2/Pickup2",     "Level2/DropOff2",
                            "Level7/Start7",  "Level7/Pickup7",     "Level7/DropOff7"};
    const NavPoint street = nav().nearest(kMainAvenue, {1.f, 1.f, 1.f});
    QueryOptions o;
    o.includeTriggers = false;
    o.ignore = find("Hero");
    std::vector<Vec3> corners;
    for (const char* path : points) {
        SCOPED_TRACE(path);
        Object* levels = find("Levels");
        Object* point = levels ? levels->findPath(path) : nullptr;
        ASSERT_TRUE(point);
        const Vec3 p = point->transform().position();
        RaycastHit hit;
        OffTheStreets off(city("Traffic"), city("Walkers"), physics());
        ASSERT_TRUE(physics().raycast(p + Vec3(0.f, 2.f, 0.f), {0.f, -1.f, 0.f}, 3.f, hit, o));
        EXPECT_NEAR(hit.point.y, p.y, 0.02f) << hit.object->name();
        for (const Vec3 out : {Vec3(1.f, 0.f, 0.f), Vec3(-1.f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f), Vec3(0.f, 0.f, -1.f)}) {
            if (physics().sphereCast(p + Vec3(0.f, 1.f, 0.f), 0.25f, out, 1.f, hit, o))
                ADD_FAILURE() << hit.object->name() << " stands " << hit.distance + 0.25f << " m from it";
        }
        const NavPoint n = nav().nearest(p, {1.f, 0.5f, 1.f});
        ASSERT_TRUE(n.valid());
        EXPECT_EQ(n.island, street.island);
        bool complete = false;
        EXPECT_TRUE(nav().findPath(kMainAvenue, p, corners, &complete));
        EXPECT_TRUE(complete);
    }
}

}  // namespace
}  // namespace bp
