// The mission world's building blocks (assets/prefabs/world) as the game loads them:
// each prefab builds with the parts its components need, and placed in a small scene
// with real physics and animation they behave: a car halts for the hero standing in
// its way and drives on after he steps aside, a queue forms behind it, the hero's
// body fires a marker it is put inside, the chain holds its own weight and tears
// under a pull, the truck's hooks lift the can over its body, an obstacle blinks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "actors/BasicBehaviour.h"
#include "actors/FlyBehaviour.h"
#include "actors/HeroTypes.h"
#include "actors/MoveBehaviour.h"
#include "actors/StrikeAim.h"
#include "actors/MovementTypes.h"
#include "camera/CameraTypes.h"
#include "mission/MissionTypes.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/nav/ConstantMotion.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/PathMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "state/GameConstants.h"
#include "world/DestinationPoint.h"
#include "world/DriverSeat.h"
#include "world/GarbageTruck.h"
#include "world/Traffic.h"
#include "world/WorldTypes.h"

namespace bp::test {
namespace {

// Loads prefabs through the real scene loader and lets physics, animation and the components act
// on one another. BlockScene registers the component types, owns the engine and turns a piece of
// JSON into live objects; a test then finds them by name, moves the hero with putHero() and steps
// frames of this fixed length before reading the result. Touches come from bodies overlapping in
// the physics, so a few frames must pass between a move and its effect. The GameConstants flags
// are shared by the scenes and are reset when one is built and when it goes.
constexpr float kFrame = 1.f / 60.f;

struct BlockScene {
    // Declared before the engine that is built on it, so it is constructed first and destroyed
    // last; swapping the two fields would break that order.
    Registry registry;
    std::unique_ptr<Engine> engine;

    // The types are registered before the engine exists and before build() is called, since the
    // loader has to match the "type" names in the JSON to them. Gravity keeps the PhysicsWorld
    // default here, unlike in WorldFixture, which sets it to zero.
    BlockScene() {
        GameConstants::resetAll();
        registerPhysicsTypes(registry);
        registerAnimTypes(registry);
        registerAudioTypes(registry);
        registerRenderTypes(registry);
        registerUiTypes(registry);
        registerNavTypes(registry);
        registerStateTypes(registry);
        registerMissionTypes(registry);
        registerCameraTypes(registry);
        registerMovementTypes(registry);
        registerHeroTypes(registry);
        registerWorldTypes(registry);
        engine = std::make_unique<Engine>(registry);
        engine->addSystem(std::make_unique<PhysicsWorld>());
        engine->addSystem(std::make_unique<AnimationSystem>());
    }
    ~BlockScene() { GameConstants::resetAll(); }

    Scene& scene() { return engine->scene(); }
    // Builds the objects (a JSON array's inside) on a ground slab, with a stand-in hero:
    // a capsule with a dynamic body tagged "Player".
    void build(const std::string& objects) {
        // The slab is 0.5 thick and centred at -0.25, so its top lies at y = 0 and the capsule,
        // 1.8 high with its centre at 0.9, stands on it. The hero waits 60 m back, out of reach of
        // blocks near the origin. The comma is added only when there are objects, because an empty
        // list would otherwise leave a trailing comma in the JSON.
        const std::string text = R"({"objects": [
          {"name": "Ground", "position": [0, -0.25, 0], "scale": [200, 0.5, 200],
           "components": [{"type": "BoxCollider"}]},
          {"name": "Hero", "tag": "Player", "position": [0, 0, -60], "components": [
            {"type": "RigidBody", "mass": 70, "freezeRotation": true},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]})" +
                                 std::string(objects.empty() ? "" : ",\n") + objects + "]}";
        Json doc;
        std::string error;
        // A fatal assertion returns from the function it stands in, which is why build() returns
        // void; it ends build() and not the calling test.
        ASSERT_TRUE(SceneLoader::parse(text, "blocks.json", doc, error)) << error;
        BuiltScene out;
        ASSERT_TRUE(engine->loader().build(scene(), doc, "blocks.json", out, error)) << error;
        // `out` ends with this call, so its templates and roots are moved into the scene, which
        // keeps them from here on.
        scene().holdTemplates(std::move(out.templates));
        scene().attachRoots(std::move(out.roots));
    }
    // Passing true makes the search reach inactive objects too, which the tests need for parts
    // that start switched off, such as the "Drive" root.
    Object* find(const std::string& name) { return scene().find(name, true); }
    Object& hero() { return *find("Hero"); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrame);
    }
    // The half is there to round: a product such as 4.8 * 60 may land just under 288, and the bare
    // cast would then drop a frame. 4.8 s gives 288 frames and 0.4 s gives 24.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // A jump and not a walk. The speed is cleared so that he does not carry on with what he had
    // gained before, for instance by falling; the physics notices his new place in the frames that
    // follow.
    void putHero(const Vec3& p) {
        hero().transform().setPosition(p);
        hero().getComponent<RigidBody>()->setVelocity(Vec3(0.f));
    }
};

// Accepts null, so an object that was not found makes the expectation fail instead of crashing the
// test.
template <class T>
bool has(Object* o) {
    return o && o->getComponent<T>() != nullptr;
}

TEST(WorldPrefabs, EveryBlockLoadsWithThePartsItsComponentsNeed) {
    BlockScene s;
    // The blocks stand 10 m apart along x, or are set off in height or depth, so that they do not
    // set one another off while loading is checked. The last of the row, at x = 90, is still on
    // the slab, which reaches 100 m to either side.
    s.build(R"(
      {"prefab": "world/PickupPoint", "position": [0, 0, 0]},
      {"prefab": "world/DropOffPoint", "position": [10, 0, 0]},
      {"prefab": "world/TrafficCar", "position": [20, 0, 0]},
      {"prefab": "world/PoliceCar", "position": [30, 0, 0]},
      {"prefab": "world/Ambulance", "position": [40, 0, 0]},
      {"prefab": "world/GarbageTruck", "position": [50, 0, 0]},
      {"prefab": "world/Obstacle", "position": [60, 0, 0]},
      {"prefab": "world/Pole", "position": [70, 0, 0]},
      {"prefab": "world/Chain", "position": [80, 0, 0]},
      {"prefab": "world/Walker", "position": [90, 0, 0]},
      {"prefab": "world/DirectionArrow", "position": [0, 5, 0]},
      {"prefab": "world/Explosion", "position": [0, 0, 20]},
      {"prefab": "world/FreeLook"},
      {"prefab": "world/Music"})");
    s.frames(2);
    EXPECT_EQ(s.find("PickupPoint")->tag(), "Start");
    EXPECT_EQ(s.find("DropOffPoint")->tag(), "Finish");
    for (const char* marker : {"PickupPoint", "DropOffPoint"}) {
        SCOPED_TRACE(marker);
        EXPECT_TRUE(has<DestinationPoint>(s.find(marker)));
        EXPECT_TRUE(s.find(marker)->getComponent<Collider>()->isTrigger());
    }
    Object* car = s.find("TrafficCar");
    EXPECT_EQ(car->tag(), "Enemy") << "traffic halts only when tagged \"Enemy\"";
    EXPECT_TRUE(has<Traffic>(car) && has<PathMover>(car) && has<RigidBody>(car));
    std::vector<ConstantMotion*> wheels;
    car->getComponentsInChildren(wheels);
    EXPECT_EQ(wheels.size(), 4u);
    for (const char* siren : {"PoliceCar", "Ambulance"}) {
        std::vector<Light*> lamps;
        s.find(siren)->findPath("SirenBar")->getComponentsInChildren(lamps, true);
        EXPECT_EQ(lamps.size(), 4u) << siren;
    }
    Object* truck = s.find("GarbageTruck");
    auto* errand = truck->getComponent<GarbageTruck>();
    ASSERT_NE(errand, nullptr);
    // Compared by address with the truck's own children, so a reference in the prefab that lands
    // on a different object fails even if that object has the right name.
    EXPECT_EQ(errand->hooks.get(), truck->findPath("Arm/Hook"));
    EXPECT_EQ(errand->trashCan.get(), truck->findPath("TrashCan"));
    EXPECT_EQ(s.find("Barrier")->tag(), "obstacle");
    EXPECT_EQ(s.find("Pole")->tag(), "pole");
    EXPECT_EQ(s.find("Music")->tag(), "Music");
    EXPECT_FALSE(s.find("FreeLookCamera")->activeSelf());
}

// A car on a straight road along +z, heading for its far end.
const char* kRoad = R"(
  {"id": "road", "name": "Road", "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 300]}]},
  {"prefab": "world/TrafficCar", "name": "CarA", "position": [0, 0, 0], "override": {"": {"PathMover": {"path": "road"}}}})";

// The timings bracket the 5 s wait. Three frames and 4.8 s make 291 frames, or 4.85 s, and the car
// must still stand; 24 more make 5.25 s, and it must have left.
TEST(WorldPrefabs, ACarHaltsForTheHeroInItsWayAndDrivesOnFiveSecondsAfterHeStepsAside) {
    BlockScene s;
    s.build(kRoad);
    s.seconds(1.0);
    Object* car = s.find("CarA");
    auto* traffic = car->getComponent<Traffic>();
    auto* mover = car->getComponent<PathMover>();
    // 60 frames at 7 m/s bring it to z = 7; the tolerance of 0.3 m is worth about two and a half
    // frames of travel.
    EXPECT_NEAR(car->transform().position().z, 7.f, 0.3f) << "7 m a second";
    EXPECT_FALSE(traffic->isStopped);
    s.putHero(car->transform().position() + Vec3(0.f, 0.f, 5.f));
    // Gives the physics time to find the hero in the car's way and report him; the stop cannot
    // show before that.
    s.frames(3);
    ASSERT_TRUE(traffic->isStopped);
    // Read after the halt and not before the hero was placed, since the car may still roll during
    // those three frames.
    const float z = car->transform().position().z;
    s.seconds(2.0);
    EXPECT_NEAR(car->transform().position().z, z, 1e-3f);
    EXPECT_TRUE(mover->paused);
    // Its back lights keep flashing in turn while it waits.
    Object* tail = car->findPath("TailLeft");
    Object* indicator = car->findPath("IndicatorLeft");
    EXPECT_NE(tail->activeSelf(), indicator->activeSelf());
    const bool before = tail->activeSelf();
    // The lamp has two states, so being different after 30 frames means that it switched an odd
    // number of times in that half second.
    s.seconds(0.5);
    EXPECT_NE(tail->activeSelf(), before);

    s.putHero(Vec3(20.f, 0.f, z));
    s.frames(3);
    s.seconds(4.8);
    EXPECT_TRUE(traffic->isStopped);
    s.seconds(0.4);
    EXPECT_FALSE(traffic->isStopped);
    s.seconds(1.0);
    // The car starts about 5 s after the hero left and is read at 6.25 s, which is some 8 m at
    // full speed; asking for 5 leaves room for a later start.
    EXPECT_GT(car->transform().position().z, z + 5.f);
}

// CarB starts 12 m behind on the same path. Unhindered it would cover 21 m in the 3 s given, so it
// has to notice CarA to end up behind it.
TEST(WorldPrefabs, TheCarBehindAHaltedCarHaltsTooAndFollowsItOn) {
    BlockScene s;
    s.build(std::string(kRoad) + R"(,
      {"prefab": "world/TrafficCar", "name": "CarB", "position": [0, 0, -12], "override": {"": {"PathMover": {"path": "road"}}}})");
    s.frames(2);
    Object* a = s.find("CarA");
    Object* b = s.find("CarB");
    s.putHero(a->transform().position() + Vec3(0.f, 0.f, 5.f));
    s.seconds(3.0);
    EXPECT_TRUE(a->getComponent<Traffic>()->isStopped);
    EXPECT_TRUE(b->getComponent<Traffic>()->isStopped) << "it closed up and halted behind";
    // Measured between the two origins along the road; both cars head for +z, so a positive gap
    // also shows that they kept their order.
    const float gap = a->transform().position().z - b->transform().position().z;
    EXPECT_GT(gap, 4.3f) << "no collision";
    // A drives on 5 s after the hero steps aside; B 3 s after A has pulled out of its volume.
    const float bz = b->transform().position().z;
    s.putHero(Vec3(20.f, 0.f, 0.f));
    s.seconds(5.2);
    EXPECT_FALSE(a->getComponent<Traffic>()->isStopped);
    // B's wait begins only once A has driven clear of it, so at 5.2 s it has hardly begun.
    EXPECT_TRUE(b->getComponent<Traffic>()->isStopped);
    // This reaches 9.2 s after the hero stepped aside: 5 s for A, 3 s for B, and about a second
    // for A to pull out.
    s.seconds(4.0);
    EXPECT_FALSE(b->getComponent<Traffic>()->isStopped);
    s.seconds(1.0);
    EXPECT_GT(b->transform().position().z, bz + 5.f);
}

TEST(WorldPrefabs, TheHerosBodyFiresTheMarkerItIsPutInside) {
    BlockScene s;
    s.build(R"({"prefab": "world/PickupPoint", "position": [10, 0, 10]},
               {"prefab": "world/DropOffPoint", "name": "Hospital", "position": [-10, 0, 10], "active": false})");
    Object* pickup = s.find("PickupPoint");
    Object* hospital = s.find("Hospital");
    // The link is made by hand here, before the hero comes near, because the marker uses it at the
    // moment he enters.
    pickup->getComponent<DestinationPoint>()->nextDestination = hospital;
    // The hero is still far off during these frames, so the marker is up and running before
    // anything touches it.
    s.frames(5);
    // Put a little above the ground but well inside the marker; from here the physics must find
    // the overlap, since no touch is handed over.
    s.putHero(Vec3(10.f, 0.2f, 10.f));
    s.frames(3);
    EXPECT_FALSE(pickup->activeSelf());
    EXPECT_TRUE(hospital->activeSelf());
    EXPECT_TRUE(GameConstants::isCarryingPatient);
}

// Counts the times its object goes on and off.
struct Switches : Component {
    int on = 0;
    int off = 0;
    void onEnable() override { ++on; }
    void onDisable() override { ++off; }
};

// A car like the President's with the real hero at its wheel: he stays active the whole
// drive, never switched off and on again, but rides hidden at the driver's place with
// his body parked and out of the physics and his own movement and strikes off; when
// the seat goes off he gets back all of it, and only what it took, beside the car.
TEST(WorldPrefabs, TheDriversSeatCarriesTheHeroActiveAndOutOfTheWayAndGivesHimBack) {
    BlockScene s;
    s.build(R"({"prefab": "Hero", "name": "Rider", "position": [30, 0, -30]},
               {"name": "Flow", "components": [{"type": "GamePlayManager", "player": "Rider"}]},
               {"name": "Drive", "active": false, "children": [
                 {"name": "Car", "tag": "playerCar", "position": [0, 0.05, 0], "components": [
                   {"type": "RigidBody", "mass": 1400, "isKinematic": true},
                   {"type": "BoxCollider", "size": [1.9, 0.75, 4.9], "center": [0, 0.82, 0]},
                   {"type": "DriverSeat", "gpm": "Flow", "seat": "Drive/Car/DriverPlace"}],
                  "children": [{"name": "DriverPlace", "position": [-0.4, 0.5, 0.3]}]}]})");
    // Lets the hero run as usual first, so the seat takes over a character already in play.
    s.frames(2);
    Object* rider = s.find("Rider");
    Object* car = s.find("Car");
    Object* place = s.find("DriverPlace");
    ASSERT_TRUE(rider && car && place);
    std::vector<MeshRenderer*> looks;
    std::vector<Collider*> colliders;
    rider->getComponentsInChildren(looks, true);
    rider->getComponentsInChildren(colliders, true);
    // Without these two size checks the loops below would pass on empty lists.
    ASSERT_GT(looks.size(), 10u);
    ASSERT_GE(colliders.size(), 2u) << "his capsule and his fist";
    // One mesh is switched off beforehand. It must still be off after the drive, which tells a
    // true restore from one that simply switches everything on.
    MeshRenderer* keptOff = s.find("Buckle")->getComponent<MeshRenderer>();
    keptOff->setEnabled(false);
    std::vector<Component*> own = {rider->getComponent<BasicBehaviour>(), rider->getComponent<MoveBehaviour>(),
                                   rider->getComponent<FlyBehaviour>(), rider->getComponent<StrikeAim>()};
    // All four must be on now; otherwise finding them off in the seat and on again afterwards
    // would prove nothing about the seat.
    for (Component* c : own) ASSERT_TRUE(c && c->enabled());
    RigidBody* body = rider->getComponent<RigidBody>();
    Animator* anim = rider->getComponent<Animator>();
    Switches& switches = rider->addComponent<Switches>();
    // Taken after the component is added, because adding it to an active object may itself count
    // as a switch-on.
    const int onBefore = switches.on;

    s.find("Drive")->setActive(true);
    s.frames(1);
    DriverSeat* seat = car->getComponent<DriverSeat>();
    ASSERT_TRUE(seat->seated());
    EXPECT_EQ(seat->rider(), rider);
    for (MeshRenderer* m : looks) EXPECT_FALSE(m->enabled()) << "hidden: " << m->object().name();
    for (Collider* c : colliders) EXPECT_FALSE(c->enabled()) << "out of collisions: " << c->object().name();
    for (Component* c : own) EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(body->isKinematic) << "parked";
    // With root motion left on, the animation would go on moving him away from the seat.
    EXPECT_FALSE(anim->applyRootMotion);
    EXPECT_NEAR(glm::distance(rider->transform().position(), place->transform().position()), 0.f, 1e-4f);

    // Wherever the car goes, he is in it after the frame.
    car->transform().setPosition(Vec3(10.f, 0.05f, 20.f));
    // The turn checks that he takes on the car's heading as well as its place; the move alone
    // would not show it.
    car->transform().setEulerAngles(Vec3(0.f, 90.f, 0.f));
    // A full second, so that a rider who only drifts away slowly, or is placed just once, is
    // caught too.
    s.frames(60);
    EXPECT_NEAR(glm::distance(rider->transform().position(), place->transform().position()), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(rider->transform().forward(), car->transform().forward()), 0.f, 1e-4f);
    EXPECT_TRUE(rider->activeSelf());
    EXPECT_EQ(switches.on, onBefore) << "never switched on again";
    EXPECT_EQ(switches.off, 0) << "never switched off";

    // Switching off the root deactivates the seat but does not destroy it, so `seat` can still be
    // asked afterwards.
    s.find("Drive")->setActive(false);
    s.frames(1);
    EXPECT_FALSE(seat->seated());
    // The expected value differs for one mesh: the buckle switched off before the drive stays off,
    // the others are back on.
    for (MeshRenderer* m : looks) EXPECT_EQ(m->enabled(), m != keptOff) << m->object().name();
    for (Collider* c : colliders) EXPECT_TRUE(c->enabled()) << c->object().name();
    for (Component* c : own) EXPECT_TRUE(c->enabled());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(anim->applyRootMotion);
    // Height is left out because he is a falling body again and may stand at another level than
    // the car. The car's box is 1.9 wide, so 1.6 m from its centre puts him 0.65 m clear of its
    // side.
    const Vec3 out = rider->transform().position() - car->transform().position();
    EXPECT_NEAR(glm::length(Vec3(out.x, 0.f, out.z)), 1.6f, 0.1f) << "let out beside the car";
    EXPECT_EQ(switches.off, 0);
}

TEST(WorldPrefabs, TheChainHoldsItsWeightAndTearsUnderAPull) {
    BlockScene s;
    s.build(R"({"prefab": "world/Chain", "position": [0, 0, 0]})");
    // 300 frames under gravity, so a joint that gives way slowly, or swings itself apart, would
    // raise the flag checked next.
    s.seconds(5.0);
    EXPECT_FALSE(GameConstants::isLevelFail);
    Object* weight = s.find("Weight");
    EXPECT_GT(weight->transform().position().y, 2.5f) << "still hanging";
    // The pull acts on the hanging weight and has to travel up to the joint. This scene has no
    // gameplay flow, so the flag is the result to read and no panel appears.
    weight->getComponent<RigidBody>()->addForce(Vec3(0.f, -60000.f, 0.f));
    s.frames(3);
    EXPECT_TRUE(GameConstants::isLevelFail);
}

TEST(WorldPrefabs, TheHooksLiftTheCanOverTheTrucksBody) {
    BlockScene s;
    s.build(R"({"prefab": "world/GarbageTruck", "position": [0, 0, 0]})");
    // Lets the truck and can come to rest before the starting place is noted.
    s.seconds(1.0);
    Object* truck = s.find("GarbageTruck");
    Object* can = truck->findPath("TrashCan");
    const Vec3 start = can->transform().position();
    EXPECT_LT(start.y, 0.2f);
    EXPECT_GT(start.z, 4.f) << "it stands in front of the cab";
    // Called directly, so this tests the lift alone and not what sets it off.
    truck->getComponent<GarbageTruck>()->pickUpGarbage();
    // The can is read at one chosen moment, 132 frames into the lift; a change to the lift's speed
    // has to be matched here.
    s.seconds(2.2);
    const Vec3 top = can->transform().position();
    EXPECT_GT(top.y, 3.f) << "lifted over the body";
    EXPECT_LT(top.z, 2.f) << "and back over it";
}

TEST(WorldPrefabs, AnObstacleBlinksItsWarningWhenTheHeroRunsIntoIt) {
    BlockScene s;
    s.build(R"({"prefab": "world/Obstacle", "position": [0, 0, 0]})");
    s.frames(2);
    auto* mesh = s.find("Barrier")->getComponent<MeshRenderer>();
    EXPECT_EQ(mesh->material(0), "RoadworksWhite");
    // He is set down inside the barrier, so the overlap itself is the hit; two frames let it be
    // reported.
    s.putHero(Vec3(0.f, 0.f, 0.f));
    s.frames(2);
    EXPECT_EQ(mesh->material(0), "Warning");
    EXPECT_TRUE(s.hero().getComponent<RigidBody>()->isKinematic);
    // The hit fell within the two frames before, so this reads the board 0.5 to 0.53 s after it:
    // past the first switch back and well short of the next at 1.0 s.
    s.seconds(0.5);
    EXPECT_EQ(mesh->material(0), "RoadworksWhite");
}

// Roadworks are seen over the roof of a car in front of the chase camera: beacons high
// on their posts flashing in turn, and a barrier that shuts the lane (5 m) with no gap
// a car (1.9 m) fits through, whose touch is where its board is: what fails the level
// is what the eye takes for it.
TEST(WorldPrefabs, RoadworksShutTheLaneAndFlashAboveACarsRoof) {
    BlockScene s;
    s.build(R"({"prefab": "world/Obstacle", "position": [0, 0, 0]})");
    s.frames(2);
    Object* barrier = s.find("Barrier");
    ASSERT_NE(barrier, nullptr);
    // Size times world scale gives the touched box in metres along its own axes.
    const Vec3 across = barrier->getComponent<BoxCollider>()->size() * barrier->transform().lossyScale();
    constexpr float kLaneM = 5.f, kCarWidthM = 1.9f;
    // At 5 - 1.9 + 0.5 = 3.6 m or more, at most 1.4 m of the lane stays free, too little for a 1.9
    // m car even if it all lay on one side.
    EXPECT_GT(across.x, kLaneM - kCarWidthM + 0.5f) << "a car fits through no gap beside it in its lane";
    // The scale stands for the board's visible size, so the two checks below limit how far the
    // touch may reach beyond what is seen.
    const Vec3 board = barrier->transform().lossyScale();
    EXPECT_LE(across.x, board.x + 0.05f) << "touched beyond its board";
    EXPECT_LE(across.z, board.z + 0.4f) << "touched well before its board";
    // The centre's height plus half the box's height is its top edge.
    EXPECT_GE(barrier->transform().position().y + across.y / 2.f, 1.5f) << "at least as high as a car";
    Light* left = s.find("BeaconLeft")->getComponent<Light>();
    Light* right = s.find("BeaconRight")->getComponent<Light>();
    EXPECT_GT(left->transform().position().y, 2.5f);
    EXPECT_GT(right->transform().position().y, 2.5f);
    int lit = 0, turns = 0;
    bool was = left->object().activeSelf();
    // 120 frames are two seconds. `lit` counts the frames with the left beacon on and `turns` its
    // changes: one that shone steadily would reach 120 and 0, so both limits are needed to tell
    // flashing from shining or staying dark.
    for (int i = 0; i < 120; ++i) {
        s.frames(1);
        EXPECT_NE(left->object().activeSelf(), right->object().activeSelf()) << "one beacon at a time";
        lit += left->object().activeSelf();
        turns += left->object().activeSelf() != was;
        was = left->object().activeSelf();
    }
    EXPECT_GT(lit, 30);
    EXPECT_GE(turns, 3) << "they flash, not shine";
}

}  // namespace
}  // namespace bp::test
