/*
 * Checks how rigid bodies, colliders and scene settings behave in a stepped physics world. A test
 * builds objects with the fixture's helpers, changes them through the body, the collider or the
 * object's transform, runs steps of 0.02 s, and reads back poses, velocities and ray hits. Dynamic
 * bodies write their pose to their object, while kinematic ones take it from there, so the order
 * of change, step and read is part of what is tested. The last tests feed scene text through the
 * loader and check both the fields it sets and the errors it reports. Where cases must not
 * influence each other, a loop builds its own fixture for each.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/VehicleController.h"

namespace bp::test {
namespace {

struct Bodies : PhysicsFixture, ::testing::Test {};

TEST_F(Bodies, TurningKinematicMidFlightStopsTheBodyAndDynamicAgainStartsAtRest) {
    Object& o = ball("Hero", Vec3(0.f, 10.f, 0.f));
    RigidBody& rb = body(o);
    rb.setVelocity(Vec3(5.f, 0.f, 0.f));
    steps(10);
    const Vec3 flying = o.transform().position();
    // Ten steps are 0.2 s, so 5 m/s covers about 1 m; the bound of 0.9 leaves some slack.
    EXPECT_GT(flying.x, 0.9f);
    EXPECT_LT(flying.y, 10.f);
    rb.setKinematic(true);
    EXPECT_EQ(rb.velocity(), Vec3(0.f));
    steps(10);
    EXPECT_EQ(o.transform().position(), flying) << "a kinematic body goes only where its object is put";
    rb.setKinematic(false);
    EXPECT_EQ(rb.velocity(), Vec3(0.f));
    steps(1);
    // One step of gravity gives 9.81 * 0.02 = 0.196 m/s downward. The first fall had already
    // reached about ten times that, so any speed kept through the kinematic spell would show here.
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-3f) << "falls from rest";
    EXPECT_NEAR(rb.velocity().x, 0.f, 1e-6f);

    // Written as a field, the way a trigger's reaction or a script does it.
    rb.isKinematic = true;
    // The position to hold is read after this step, so the comparison below starts from a pose
    // reached with the field already set.
    steps(1);
    EXPECT_TRUE(rb.kinematic());
    const Vec3 held = o.transform().position();
    steps(5);
    EXPECT_EQ(o.transform().position(), held);
}

// One force mode and the speed it must produce, so a single loop can check all the modes.
struct ForceCase {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, for 10 units on a 2 kg body
};

TEST_F(Bodies, TheFourForceModesScaleByMassAndStepAsTheirNamesSay) {
    // Mass counts for Force and Impulse, step time for Force and Acceleration. With 10 units, 2 kg
    // and 0.02 s the expected speeds are 0.1, 0.2, 5 and 10 m/s, far enough apart that a mix-up of
    // two modes fails.
    const ForceCase cases[] = {
        {ForceMode::Force, 10.f / 2.f * 0.02f},
        {ForceMode::Acceleration, 10.f * 0.02f},
        {ForceMode::Impulse, 10.f / 2.f},
        {ForceMode::VelocityChange, 10.f},
    };
    for (const ForceCase& c : cases) {
        // A world of its own for each mode, so speed gained in one case cannot leak into the next.
        PhysicsFixture f;
        Object& o = f.ball("B", Vec3(0.f));
        RigidBody& rb = f.body(o, false, false);
        rb.mass = 2.f;
        rb.angularDrag = 0.f;
        // A step passes between writing the mass and applying the force, so the result does not
        // hang on when a written field reaches the simulation.
        f.steps(1);
        rb.addForce(Vec3(10.f, 0.f, 0.f), c.mode);
        f.steps(1);
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f);
        // No force is added before this second step. One left in the accumulator would double the
        // speed, for example from 0.1 to 0.2 m/s under Force.
        f.steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "a force lasts one step only";
    }
}

TEST_F(Bodies, GravityDragAndFrozenRotation) {
    Object& o = ball("B", Vec3(0.f, 50.f, 0.f));
    RigidBody& rb = body(o);
    // Fifty steps make one second, so the speed should equal gravity's 9.81 almost exactly;
    // noticeable default drag would break the tight tolerance.
    steps(50);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.01f);
    rb.setUseGravity(false);
    EXPECT_FALSE(rb.gravity());
    steps(10);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.01f) << "no gravity: keeps its speed";
    rb.drag = 5.f;
    steps(10);
    // Drag multiplies the speed by 1 - 5 * 0.02 = 0.9 in each step, and 0.9 to the tenth is about
    // 0.349, giving about -3.42 m/s. Exponential decay would give about -3.61, which the tolerance
    // rejects.
    EXPECT_NEAR(rb.velocity().y, -9.81f * std::pow(1.f - 5.f * 0.02f, 10.f), 0.05f);

    // Spin is then attempted in two ways, by a torque impulse and by setting the angular velocity
    // outright; neither may survive the steps while rotation is frozen.
    rb.setFreezeRotation(true);
    rb.addTorque(Vec3(0.f, 100.f, 0.f), ForceMode::Impulse);
    rb.setAngularVelocity(Vec3(0.f, 3.f, 0.f));
    steps(5);
    EXPECT_EQ(rb.angularVelocity(), Vec3(0.f));
    // Game code still turns it.
    rb.moveRotation(quatFromEuler(Vec3(0.f, 90.f, 0.f)));
    // The body reports the new rotation before any step has run; the object's transform is checked
    // after the next one.
    EXPECT_NEAR(eulerFromQuat(rb.rotation()).y, 90.f, 1e-3f);
    steps(1);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(Bodies, DynamicBodiesDriveTheirObjectsAndGameCodeTeleportsThem) {
    ground();
    Object& o = box("Crate", Vec3(0.f, 3.f, 0.f));
    RigidBody& rb = body(o);
    steps(100);
    // The crate is 1 m high and the ground's top is at y = 0, so it comes to rest with its centre
    // at 0.5. The object and its body must agree on that.
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(rb.position().y, 0.5f, 0.01f);
    // Writing the transform of a dynamic object moves its body too. The step starts from the new
    // place and then applies gravity, hence x stays at 5 while y drops below 2.
    o.transform().setPosition(Vec3(5.f, 2.f, 0.f));
    steps(1);
    EXPECT_NEAR(o.transform().position().x, 5.f, 1e-4f) << "put there, and falls on from there";
    EXPECT_LT(o.transform().position().y, 2.f);
    rb.movePosition(Vec3(-5.f, 4.f, 0.f));
    // The body answers with its new position at once; its object is checked after a step.
    EXPECT_NEAR(rb.position().x, -5.f, 1e-5f);
    steps(1);
    EXPECT_NEAR(o.transform().position().x, -5.f, 1e-4f);
}

TEST_F(Bodies, AColliderOnAChildThatMovesMovesWithinItsBody) {
    Object& car = scene().createObject("Car");
    body(car, false, false);
    // The car has a body but no collider of its own, so the door's box is the body's whole shape
    // and each ray below can hit nothing else.
    Object& door = box("Door", Vec3(0.f), Vec3(1.f), &car);
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast(Vec3(0.f, 0.f, -5.f), kForward, 10.f, hit));
    EXPECT_EQ(hit.object, &door);
    door.transform().setLocalPosition(Vec3(3.f, 0.f, 0.f));
    // The step carries the door's new local position into the world. The same ray must then miss
    // at x = 0, which shows that no shape is left behind at the old place.
    steps(1);
    EXPECT_FALSE(world->raycast(Vec3(0.f, 0.f, -5.f), kForward, 10.f, hit));
    ASSERT_TRUE(world->raycast(Vec3(3.f, 0.f, -5.f), kForward, 10.f, hit));
    EXPECT_EQ(hit.object, &door);
    // A hit names two things: the object that owns the collider, here the door, and the body that
    // collider belongs to, here the parent's.
    EXPECT_EQ(hit.body, car.getComponent<RigidBody>());
    EXPECT_NEAR(car.transform().position().x, 0.f, 1e-5f) << "the body stays where it was";
}

TEST_F(Bodies, AColliderMovedUnderABodyInTheTreeBecomesPartOfIt) {
    Object& hero = ball("Hero", Vec3(0.f, 5.f, 0.f));
    body(hero, false, false);
    Touches& heroT = touches(hero);
    // The box is 0.5 m wide and centred 0.4 m in front of the ball, so it reaches z = 0.65 while
    // the ball ends at 0.5. They overlap from the start, and a ray from +z meets the box first.
    Object& patient = box("Patient", Vec3(0.f, 5.f, 0.4f), Vec3(0.5f));
    auto* col = patient.getComponent<BoxCollider>();
    steps(1);
    EXPECT_EQ(col->attachedRigidBody(), nullptr);
    // Only the parent changes here: no collider is added or removed, yet the box must leave the
    // scenery and join the hero's body by the next step.
    patient.setParent(&hero);
    steps(1);
    EXPECT_EQ(col->attachedRigidBody(), hero.getComponent<RigidBody>());
    RaycastHit hit;
    ASSERT_TRUE(world->raycast(Vec3(0.f, 5.f, 5.f), -kForward, 10.f, hit));
    EXPECT_EQ(hit.object, &patient);
    EXPECT_EQ(hit.body, hero.getComponent<RigidBody>());
    // While it was scenery the box shoved the ball a little; once it rides on it, no more.
    heroT.begins = 0;
    const Vec3 settled = hero.transform().position();
    steps(10);
    EXPECT_EQ(heroT.begins, 0) << "a body's own colliders never touch";
    EXPECT_NEAR(glm::length(hero.transform().position() - settled), 0.f, 1e-4f) << "nor push it";
    // Leaving the tree has to undo the attachment as well, or the collider would go on pointing at
    // a body it no longer rides on.
    patient.setParent(nullptr);
    steps(1);
    EXPECT_EQ(col->attachedRigidBody(), nullptr);
}

TEST_F(Bodies, KinematicBodiesFollowTheirObjectsAndPushDynamicOnes) {
    ground();
    Object& pusher = box("Pusher", Vec3(-3.f, 0.5f, 0.f));
    RigidBody& k = body(pusher, true);
    Object& crate = box("Crate", Vec3(0.f, 0.5f, 0.f));
    body(crate);
    steps(5);
    // Fifty moves of 0.05 m take the pusher from -3 to -0.5, so its front face ends at x = 0. The
    // crate's centre must be about half a metre ahead of that, which the 0.4 bound allows for.
    for (int i = 0; i < 50; ++i) {
        pusher.transform().translate(Vec3(0.05f, 0.f, 0.f));
        steps(1);
    }
    EXPECT_NEAR(k.position().x, -0.5f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 0.4f) << "the crate was shoved ahead";
    // Moved by movePosition, it carries the motion as velocity.
    k.movePosition(Vec3(-0.4f, 0.5f, 0.f));
    steps(1);
    // From -0.5 to -0.4 is 0.1 m within one 0.02 s step, so the body must report 5 m/s although
    // nobody set a velocity.
    EXPECT_NEAR(k.velocity().x, 0.1f / 0.02f, 0.01f);
}

// A kinematic body left where it is sleeps, and so may what rests beside it; moved
// again, it wakes and pushes as ever.
TEST_F(Bodies, AParkedKinematicBodySleepsAndWakesWhatItPushesWhenMovedAgain) {
    ground();
    Object& pusher = box("Pusher", Vec3(-1.f, 0.5f, 0.f));
    RigidBody& kinematic = body(pusher, true);
    // The crate's near face is at -0.45 and the pusher's at -0.5, so a gap of 5 cm keeps them
    // apart while both fall asleep.
    Object& crate = box("Crate", Vec3(0.05f, 0.5f, 0.f));
    RigidBody& dynamic = body(crate);
    steps(200);
    ASSERT_TRUE(kinematic.isSleeping());
    ASSERT_TRUE(dynamic.isSleeping());
    const float x0 = crate.transform().position().x;
    // The pusher travels 1.5 m in all, 0.05 m of it to close the gap, so the crate should be
    // carried about 1.45 m, well over the 1 m asked for.
    for (int i = 0; i < 30; ++i) {
        pusher.transform().translate(Vec3(0.05f, 0.f, 0.f));
        steps(1);
    }
    EXPECT_FALSE(dynamic.isSleeping());
    EXPECT_GT(crate.transform().position().x, x0 + 1.f) << "pushed along";
    steps(200);
    EXPECT_TRUE(kinematic.isSleeping()) << "parked again";
}

// Results depend on the inputs and the order things entered the world, not on the
// order game code moved things in between two steps: four paddles of scenery swung
// into a tower of crates in one step, in turn or the other way round, push it the
// same way to the last bit.
TEST(BodyOrder, MovesMadeInAnyOrderBetweenStepsComeOutTheSame) {
    // Both yards create their objects in the same order, so the order of the moves in swingPaddles
    // is the one difference between them.
    struct Yard : PhysicsFixture {
        std::vector<Object*> crates, paddles;
        Yard() {
            ground();
            for (int i = 0; i < 4; ++i) {
                Object& c = box("Crate" + std::to_string(i), Vec3(0.f, 0.5f + i * 1.f, 0.f));
                body(c);
                crates.push_back(&c);
                // Paddles have no body and wait from y = 20 upward, clear of the tower, until they
                // are swung in.
                paddles.push_back(&box("Paddle" + std::to_string(i), Vec3(0.f, 20.f + i * 3.f, 0.f), Vec3(0.6f, 0.6f, 1.f)));
            }
            steps(10);
        }
        void swingPaddles(bool reversed) {
            for (std::size_t n = 0; n < paddles.size(); ++n) {
                const std::size_t i = reversed ? paddles.size() - 1 - n : n;
                // The side comes from the paddle's index and not from its turn in the loop, so
                // both orders give identical positions: even paddles at -z, odd ones at +z.
                const float side = i % 2 ? 1.f : -1.f;
                // Paddle and crate are each 0.5 m deep from the centre along z. At a distance of
                // 0.75 they overlap by 0.25 m, which forces the solver to push.
                paddles[i]->transform().setPosition(crates[i]->transform().position() + Vec3(0.1f, 0.2f, side * 0.75f));
            }
        }
    };
    Yard inTurn, backwards;
    inTurn.swingPaddles(false);
    backwards.swingPaddles(true);
    inTurn.steps(60);
    backwards.steps(60);
    for (std::size_t i = 0; i < inTurn.crates.size(); ++i) {
        SCOPED_TRACE(inTurn.crates[i]->name());
        // Without this check two untouched towers would also compare equal and the test would
        // prove nothing. The comparisons that follow are exact on purpose.
        EXPECT_GT(std::abs(inTurn.crates[i]->transform().position().z), 0.05f) << "pushed off";
        EXPECT_EQ(inTurn.crates[i]->transform().position(), backwards.crates[i]->transform().position());
        EXPECT_EQ(inTurn.crates[i]->transform().rotation(), backwards.crates[i]->transform().rotation());
    }
}

TEST_F(Bodies, FrictionsWrittenAtRunTimeDecideWhetherABoxSlides) {
    for (float friction : {0.f, 0.6f}) {
        PhysicsFixture f;
        f.ground();
        Object& o = f.box("Hero", Vec3(0.f, 0.5f, 0.f));
        RigidBody& rb = f.body(o);
        // Kept from turning, the box can only slide, so tipping cannot disturb the speed that is
        // measured.
        rb.freezeRotation = true;
        f.steps(5);
        auto* col = o.getComponent<BoxCollider>();
        // The box has rested on the ground for five steps by now, so the new friction must also
        // reach a contact that already exists.
        col->setDynamicFriction(friction);
        col->setStaticFriction(friction);
        rb.setVelocity(Vec3(3.f, 0.f, 0.f));
        f.steps(50);
        SCOPED_TRACE(friction);
        // Fifty steps are one second. Without friction the 3 m/s must last; with 0.6 an average
        // slowing of 3 m/s² is enough to stop the box in that time.
        if (friction == 0.f) EXPECT_NEAR(rb.velocity().x, 3.f, 0.05f);
        else EXPECT_NEAR(rb.velocity().x, 0.f, 0.05f);
    }
}

TEST_F(Bodies, ASceneFileSetsTheFieldsAndTheGravity) {
    std::string err;
    const char* doc = R"({
      "settings": {"gravity": [0, -2, 0]},
      "objects": [
        {"name": "Hero", "tag": "Player", "position": [0, 5, 0], "components": [
          {"type": "RigidBody", "mass": 70, "drag": 0, "freezeRotation": true},
          {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2, "center": [0, 0.9, 0],
           "dynamicFriction": 0.1, "staticFriction": 0.2}]},
        {"name": "Floor", "position": [0, -10, 0], "components": [
          {"type": "BoxCollider", "size": [50, 1, 50], "walkable": true, "bounciness": 0.5}]},
        {"name": "Link", "components": [
          {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.2, "isTrigger": true},
          {"type": "Joint", "kind": 1, "connectedBody": "Hero", "breakForce": 300, "axis": [0, 0, 1]}]},
        {"name": "Car", "position": [30, 0, 0], "components": [
          {"type": "RigidBody", "mass": 900}, {"type": "BoxCollider", "size": [2, 0.6, 4]},
          {"type": "VehicleController", "wheelPositions": [[-1, 0, 1.5], [1, 0, 1.5]],
           "wheelObjects": ["Car/Wheel"], "maxSteerAngle": 25}],
         "children": [{"name": "Wheel"}]}
      ]})";
    nlohmann::json j;
    std::string error;
    ASSERT_TRUE(SceneLoader::parse(doc, "physics.json", j, error)) << error;
    BuiltScene built;
    built.name = "physics";
    // Building fills the roots and settings without placing them. The roots are then moved into
    // the scene, which the lookups by name below rely on, and the settings go to the world
    // separately.
    ASSERT_TRUE(engine->loader().build(scene(), j, "physics.json", built, error)) << error;
    scene().attachRoots(std::move(built.roots));
    world->sceneLoaded(*engine, *built.settings);

    Object* hero = scene().find("Hero");
    auto* rb = hero->getComponent<RigidBody>();
    auto* cap = hero->getComponent<CapsuleCollider>();
    EXPECT_EQ(rb->mass, 70.f);
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_EQ(cap->axis(), 2);
    EXPECT_EQ(cap->center(), Vec3(0.f, 0.9f, 0.f));
    EXPECT_FLOAT_EQ(cap->staticFriction(), 0.2f);
    auto* floor = scene().find("Floor")->getComponent<BoxCollider>();
    EXPECT_TRUE(floor->walkable());
    EXPECT_FLOAT_EQ(floor->bounciness(), 0.5f);
    auto* joint = scene().find("Link")->getComponent<Joint>();
    EXPECT_EQ(joint->kind, JointKind::Hinge);
    // The file names an object, and the loader resolves it to that object's RigidBody. The wheel
    // below is likewise given as the path Car/Wheel and resolved to the child object.
    EXPECT_EQ(joint->connectedBody.get(), rb);
    EXPECT_EQ(joint->breakForce, 300.f);
    EXPECT_TRUE(scene().find("Link")->getComponent<SphereCollider>()->isTrigger());
    auto* car = scene().find("Car")->getComponent<VehicleController>();
    ASSERT_EQ(car->wheelPositions.size(), 2u);
    EXPECT_EQ(car->wheelPositions[1], Vec3(1.f, 0.f, 1.5f));
    ASSERT_EQ(car->wheelObjects.size(), 1u);
    EXPECT_EQ(car->wheelObjects[0].get(), scene().find("Wheel"));
    EXPECT_EQ(car->maxSteerAngle, 25.f);

    EXPECT_EQ(world->gravity(), Vec3(0.f, -2.f, 0.f));
    steps(1);
    // Gravity of -2 gives -0.04 m/s after one step. The usual -9.81 would give about -0.2, outside
    // the tolerance, so the scene's value must be the one in effect.
    EXPECT_NEAR(rb->velocity().y, -2.f * 0.02f, 0.01f);

    // Operations and queries by name, as scripts and buttons reach them.
    const OperationInfo* setKin = registry.find("RigidBody")->operation("setKinematic");
    ASSERT_NE(setKin, nullptr);
    EXPECT_TRUE(Registry::callOperation(*rb, *setKin, Value(true), nullptr, err)) << err;
    Value answer;
    // A query takes an empty argument and writes its result through the pointer; calls made for
    // their effect pass null there.
    EXPECT_TRUE(Registry::callOperation(*rb, *registry.find("RigidBody")->operation("kinematic"), Value(), &answer, err)) << err;
    EXPECT_TRUE(answer.asBool());
    EXPECT_TRUE(Registry::callOperation(*cap, *registry.find("CapsuleCollider")->operation("setDirection"), Value(1), nullptr, err)) << err;
    EXPECT_EQ(cap->axis(), 1);

    // A scene without gravity gets the usual one; a malformed one is reported.
    world->sceneLoaded(*engine, nlohmann::json::object());
    EXPECT_EQ(world->gravity(), Vec3(0.f, PhysicsWorld::kDefaultGravityY, 0.f));
    world->sceneLoaded(*engine, nlohmann::json{{"gravity", "down"}});
    ASSERT_FALSE(engine->log().lines().empty());
    EXPECT_NE(engine->log().lines().back().find("gravity"), std::string::npos);
}

// In a scene file a gravity the world cannot use refuses the scene at its line, as a
// bad field does, instead of loading it with the usual gravity and a line in the log.
TEST_F(Bodies, ASceneFileWithABadGravityIsRefusedAtItsLine) {
    // The gravity is raw JSON text spliced into the document, and the other string is how the
    // error must begin.
    struct Case { const char* gravity; const char* said; };
    const Case cases[] = {
        {"\"x\"", "physics.json:3: settings \"gravity\": expected [x, y, z] in m/s^2, each from -1000 to 1000, found \"x\""},
        {"[0, -9.81]", "physics.json:3: settings \"gravity\": expected [x, y, z]"},
        {"[0,\n \"down\", 0]", "physics.json:4: settings \"gravity\": expected [x, y, z]"},
        {"[0, -1e30, 0]", "physics.json:3: settings \"gravity\": expected [x, y, z]"},
        {"[0, -9.81, 0, 1]", "physics.json:3: settings \"gravity\": expected [x, y, z]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravity);
        nlohmann::json j;
        JsonLines lines;
        std::string error;
        ASSERT_TRUE(SceneLoader::parse(std::string("{\"objects\": [],\n\"settings\": {\n\"gravity\": ") + c.gravity + "}}",
                                       "physics.json", j, lines, error)) << error;
        BuiltScene built;
        EXPECT_FALSE(engine->loader().build(scene(), j, lines, "physics.json", built, error));
        // Searching backwards from position 0 matches only at the start, so this is a prefix test:
        // the shorter expectations leave the rest of the message open.
        EXPECT_EQ(error.rfind(c.said, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace bp::test
