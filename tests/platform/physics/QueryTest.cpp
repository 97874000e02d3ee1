/*
 * Checks the world's queries: ray casts, sphere casts and sphere overlaps against box and capsule
 * colliders. Each fixture lays out a small scene with known faces, so the expected distances can
 * be worked out by hand from positions and sizes. QueryOptions narrows a query by leaving out
 * triggers or an object with everything beneath it. The last tests change a collider's axis, scale
 * or centre and query again, to see that the shape in the world follows.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

// True for the ignored object itself and for anything beneath it; with nothing ignored it is false
// for every object.
bool underOrAtIgnored(const Object& o, const Object* ignore) { return ignore && (&o == ignore || o.isDescendantOf(*ignore)); }

// An eye at the origin looking down +Z at a target, with a wall and a trigger
// volume on the way.
struct Queries : PhysicsFixture, ::testing::Test {
    Object* trigger = nullptr;
    Object* wall = nullptr;
    Object* target = nullptr;
    // Along Z the zone spans 2.5 to 3.5, the wall 4.5 to 5.5 and the hero 9.5 to 10.5. The order
    // of creation matters too, since the overlap test expects the zone before the wall.
    Queries() {
        trigger = &box("Zone", Vec3(0.f, 0.f, 3.f), Vec3(2.f, 2.f, 1.f));
        trigger->getComponent<BoxCollider>()->setTrigger(true);
        wall = &box("Wall", Vec3(0.f, 0.f, 5.f), Vec3(4.f, 4.f, 1.f));
        target = &box("Hero", Vec3(0.f, 0.f, 10.f));
        target->setTag("Player");
        // Dynamic but without gravity, so hits on the hero have a body to report while the wall
        // has none.
        body(*target, false, false);
    }
    // Null means that nothing was hit within 50 units.
    Object* firstAlongZ(const QueryOptions& o = {}) {
        RaycastHit hit;
        return world->raycast(Vec3(0.f), kForward, 50.f, hit, o) ? hit.object : nullptr;
    }
};

TEST_F(Queries, TheFirstColliderAlongTheRayWins) {
    QueryOptions solidOnly;
    solidOnly.includeTriggers = false;
    EXPECT_EQ(firstAlongZ(solidOnly), wall) << "the wall hides the hero";
    RaycastHit hit;
    // The distance is in world units whatever the direction's length: still 4.5 here, not 1.5 as
    // it would be if counted in multiples of the vector.
    ASSERT_TRUE(world->raycast(Vec3(0.f), kForward * 3.f, 50.f, hit, solidOnly)) << "direction need not be unit";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f) << "the normal faces the ray";
    EXPECT_FALSE(hit.isTrigger);
    EXPECT_EQ(hit.body, nullptr);

    wall->setActive(false);
    ASSERT_TRUE(world->raycast(Vec3(0.f), kForward, 50.f, hit, solidOnly));
    EXPECT_EQ(hit.object, target);
    EXPECT_EQ(hit.object->tag(), "Player");
    EXPECT_EQ(hit.body, target->getComponent<RigidBody>());
    // The hero's near face is at 9.5, half a unit beyond this reach.
    EXPECT_FALSE(world->raycast(Vec3(0.f), kForward, 9.f, hit, solidOnly)) << "out of reach";

    // A wall the game moves in front of the eye hides the hero again at once.
    wall->setActive(true);
    // The near face moves to 7 - 0.5 = 6.5, still in front of the hero at 9.5.
    wall->transform().setPosition(Vec3(0.f, 0.f, 7.f));
    // Brings the move into the physics world without running a step.
    world->syncTransforms();
    ASSERT_TRUE(world->raycast(Vec3(0.f), kForward, 50.f, hit, solidOnly));
    EXPECT_EQ(hit.object, wall);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
}

TEST_F(Queries, TriggersAreSeenUnlessSkippedAndTheCallersOwnTreeIsIgnored) {
    EXPECT_EQ(firstAlongZ(), trigger) << "triggers are seen by default";
    QueryOptions skip;
    skip.includeTriggers = false;
    EXPECT_EQ(firstAlongZ(skip), wall);

    // The caller carries a shield in front of its eye.
    Object& self = scene().createObject("Self");
    // Its near face is at 1 - 0.1 = 0.9, closer than the zone at 2.5, so it blocks the view until
    // it is ignored.
    Object& shield = box("Shield", Vec3(0.f, 0.f, 1.f), Vec3(1.f, 1.f, 0.2f), &self);
    EXPECT_EQ(firstAlongZ(), &shield);
    QueryOptions mine;
    // Names the parent, which has no collider of its own; the shield is skipped because it sits
    // beneath it.
    mine.ignore = &self;
    EXPECT_EQ(firstAlongZ(mine), trigger);
    // Both filters apply together: the shield is ignored and the zone is a trigger, which leaves
    // the wall.
    mine.includeTriggers = false;
    EXPECT_EQ(firstAlongZ(mine), wall);
}

TEST_F(Queries, RaycastAllListsEveryColliderNearestFirst) {
    std::vector<RaycastHit> hits(3);
    // The near faces now lie at 2.5, 9.5 and 11.5. The wall was created before the hero, so
    // listing in creation order would fail the checks below.
    wall->transform().setPosition(Vec3(0.f, 0.f, 12.f));  // now behind the hero
    ASSERT_EQ(world->raycastAll(Vec3(0.f), kForward, 50.f, hits), 3);
    EXPECT_EQ(hits[0].object, trigger);
    EXPECT_EQ(hits[1].object, target);
    EXPECT_EQ(hits[2].object, wall);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_LT(hits[1].distance, hits[2].distance);
    QueryOptions skip;
    skip.includeTriggers = false;
    EXPECT_EQ(world->raycastAll(Vec3(0.f), kForward, 50.f, hits, skip), 2);
    // A reach of 1 ends short of the zone at 2.5. The vector still holds earlier hits at this
    // point, so the check after it shows that a query without hits clears them.
    EXPECT_EQ(world->raycastAll(Vec3(0.f), kForward, 1.f, hits), 0);
    EXPECT_TRUE(hits.empty());
}

TEST_F(Queries, RaysThatStartInsideAShapeDoNotSeeIt) {
    RaycastHit hit;
    QueryOptions skip;
    skip.includeTriggers = false;
    // Starts at the hero's centre and looks back, so the first face it meets is the wall's far one
    // at 5.5.
    ASSERT_TRUE(world->raycast(Vec3(0.f, 0.f, 10.f), -kForward, 50.f, hit, skip));
    EXPECT_EQ(hit.object, wall) << "the hero's own box, where the ray starts, is not reported";
}

// Unlike the casts, an overlap sees the shapes the ball stands in: a camera inside
// a wall is inside, however deep.
TEST_F(Queries, OverlapSeesTheShapesABallStandsInOrTouches) {
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool triggers;
        std::vector<const char*> expected;  // in the order the colliders entered the world
    };
    // The wall's near face is at 4.5: a ball at 4 with radius 0.45 reaches 4.45 and misses, one at
    // 4.1 reaches 4.55 and touches. The wall's edge is at x 2, y 2: from 2.3, 2.3 it is 0.42 away,
    // within the radius of 0.5, but from 2.4, 2.4 it is 0.57 away, although the ball's bounding
    // box still overlaps the wall. A radius of 0 finds nothing, even at the wall's centre.
    const Case cases[] = {
        {"deep inside the wall", Vec3(0.f, 0.f, 5.f), 0.1f, true, {"Wall"}},
        {"just short of the wall", Vec3(0.f, 0.f, 4.f), 0.45f, true, {}},
        {"grazing the wall", Vec3(0.f, 0.f, 4.1f), 0.45f, true, {"Wall"}},
        {"over the wall's corner", Vec3(2.3f, 2.3f, 5.f), 0.5f, true, {"Wall"}},
        {"past the wall's corner", Vec3(2.4f, 2.4f, 5.f), 0.5f, true, {}},
        {"in the trigger and the wall", Vec3(0.f, 0.f, 4.f), 0.6f, true, {"Zone", "Wall"}},
        {"triggers left out", Vec3(0.f, 0.f, 4.f), 0.6f, false, {"Wall"}},
        {"round the body of the hero", Vec3(0.f, 0.f, 10.f), 2.f, true, {"Hero"}},
        {"in the open", Vec3(0.f, 0.f, -3.f), 1.f, true, {}},
        {"no size", Vec3(0.f, 0.f, 5.f), 0.f, true, {}},
    };
    std::vector<Collider*> found(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueryOptions q;
        q.includeTriggers = c.triggers;
        // An assertion, because a wrong count has to end the test before the loop below indexes
        // found.
        ASSERT_EQ(world->overlapSphere(c.center, c.radius, found, q), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(found[i]->object().name(), c.expected[i]);
    }
    // Its own tree is passed over, as with the casts.
    QueryOptions mine;
    mine.ignore = target;
    EXPECT_EQ(world->overlapSphere(Vec3(0.f, 0.f, 10.f), 2.f, found, mine), 0);
}

TEST_F(Queries, DegenerateQueriesFindNothing) {
    RaycastHit hit;
    EXPECT_FALSE(world->raycast(Vec3(0.f), Vec3(0.f), 50.f, hit));
    EXPECT_FALSE(world->raycast(Vec3(0.f), kForward, 0.f, hit));
    EXPECT_FALSE(world->raycast(Vec3(0.f), kForward, -3.f, hit));
    // An endless reach is valid, unlike a zero or negative one; the ray meets the zone first.
    EXPECT_TRUE(world->raycast(Vec3(0.f), kForward, std::numeric_limits<float>::infinity(), hit));
    EXPECT_FALSE(world->sphereCast(Vec3(0.f), 0.5f, Vec3(0.f), 5.f, hit));
}

// The hero's grounded check: a ball dropped from above the feet, its start inside
// the hero's own capsule.
struct Grounded : PhysicsFixture, ::testing::Test {
    Object* hero = nullptr;
    Grounded() {
        ground();
        hero = &scene().createObject("Hero");
        auto& cap = hero->addComponent<CapsuleCollider>();
        // With the default height of 2 this puts the capsule's feet at the object's origin, so the
        // hero's position is where it stands.
        cap.setCenter(Vec3(0.f, 1.f, 0.f));
        // Keeps the capsule upright, which grounded() relies on when it reads the radius from the
        // bounds.
        body(*hero).freezeRotation = true;
    }
    bool grounded() {
        // For an upright capsule the sideways extent equals the radius.
        const float r = hero->getComponent<CapsuleCollider>()->bounds().extents.x;
        RaycastHit hit;
        // The ball starts with its centre 2r above the feet and its lowest point r above them.
        // Sweeping r + 0.2 therefore finds ground down to 0.2 below the feet: with r = 0.5 the
        // lowest point goes from 0.5 to -0.2.
        return world->sphereCast(hero->transform().position() + Vec3(0.f, 2.f * r, 0.f), r, -kUp, r + 0.2f, hit);
    }
};

TEST_F(Grounded, SphereCastSeesTheGroundButNotTheShapeItStartsIn) {
    steps(10);
    EXPECT_TRUE(grounded());
    RaycastHit hit;
    // The same cast with the numbers written out: the ball's lowest point starts at 0.5 and meets
    // the ground at 0, so the distance is how far the centre travels, not how far away the surface
    // is.
    ASSERT_TRUE(world->sphereCast(Vec3(0.f, 1.f, 0.f), 0.5f, -kUp, 0.7f, hit));
    EXPECT_EQ(hit.object, scene().find("Ground"));
    EXPECT_NEAR(hit.distance, 0.5f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0.f, 0.02f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);

    // Without this the step below would start the hero falling. The ball's lowest point then goes
    // from 1.5 to 0.8, short of the ground.
    hero->getComponent<RigidBody>()->useGravity = false;
    hero->transform().setPosition(Vec3(0.f, 1.f, 0.f));
    steps(1);
    EXPECT_FALSE(grounded()) << "a metre up";
    // Sideways, the ball meets a post beside the hero.
    box("Post", Vec3(3.f, 1.f, 0.f), Vec3(0.5f, 4.f, 0.5f));
    // Starts inside the hero's capsule, now between y 1 and 3. The post's near face is at 2.75,
    // and the centre stops a radius short of it, at 2.25.
    ASSERT_TRUE(world->sphereCast(Vec3(0.f, 2.f, 0.f), 0.5f, kRight, 10.f, hit));
    EXPECT_EQ(hit.object, scene().find("Post"));
    EXPECT_NEAR(hit.distance, 2.25f, 0.02f);
}

// A car whose body holds three colliders: its own box, a turret on top and a gun in
// front, each on an object of its own beneath the car. Casts that ignore part of
// the car still see the rest of it, and a cast from inside the car that ignores it
// finds the ground.
struct IgnoredParts : PhysicsFixture, ::testing::Test {
    Object* car = nullptr;
    Object* turret = nullptr;
    Object* gun = nullptr;
    // Has no collider; it is there to show that ignoring a child does not hide its parent.
    Object* antenna = nullptr;
    // The car spans y 0.5 to 1.5 and z -2 to 2, the turret y 1.5 to 2.5, and the gun z 2.75 to
    // 3.25. The car alone has a rigid body, and the colliders beneath it belong to that body.
    IgnoredParts() {
        ground();
        car = &box("Car", Vec3(0.f, 1.f, 0.f), Vec3(2.f, 1.f, 4.f));
        body(*car, false, false);
        turret = &box("Turret", Vec3(0.f, 2.f, 0.f), Vec3(1.f), car);
        gun = &box("Gun", Vec3(0.f, 1.f, 3.f), Vec3(0.5f), car);
        antenna = &scene().createObject("Antenna", turret);
    }
};

TEST_F(IgnoredParts, CastsSkipWhatTheyIgnoreAndSeeTheRestOfTheBody) {
    enum class Cast { Ray, RayAll, Ball };
    struct Case {
        const char* what;
        Cast cast;
        // Names a member of the fixture, which the loop reads through this; null means that
        // nothing is ignored.
        Object* IgnoredParts::*ignore;
        Vec3 origin;
        Vec3 direction;
        const char* expected;  // the first object hit
        float distance;
    };
    // Ray distances run from the origin to the face: from y 5 to the car's roof at 1.5 is 3.5, to
    // the turret's top at 2.5 is 2.5. The ball has radius 0.4 and touches that much sooner, so the
    // same casts give 3.1 and 2.1. Along Z from 10, the gun's front at 3.25 gives 6.75 and the
    // car's at 2 gives 8.
    const Case cases[] = {
        {"a ray from inside the car", Cast::Ray, &IgnoredParts::car, Vec3(0.f, 1.f, 0.f), -kUp, "Ground", 1.f},
        {"a ball from inside the car", Cast::Ball, &IgnoredParts::car, Vec3(0.f, 1.5f, 0.f), -kUp, "Ground", 1.1f},
        {"every hit from inside the car", Cast::RayAll, &IgnoredParts::car, Vec3(0.f, 2.f, 0.f), -kUp, "Ground", 2.f},
        {"a ray past the ignored turret", Cast::Ray, &IgnoredParts::turret, Vec3(0.f, 5.f, 0.f), -kUp, "Car", 3.5f},
        {"a ball past the ignored turret", Cast::Ball, &IgnoredParts::turret, Vec3(0.f, 5.f, 0.f), -kUp, "Car", 3.1f},
        {"every hit past the ignored turret", Cast::RayAll, &IgnoredParts::turret, Vec3(0.f, 5.f, 0.f), -kUp, "Car", 3.5f},
        {"a ray past the ignored gun", Cast::Ray, &IgnoredParts::gun, Vec3(0.f, 1.f, 10.f), -kForward, "Car", 8.f},
        {"a ray down on the turret, gun ignored", Cast::Ray, &IgnoredParts::gun, Vec3(0.f, 5.f, 0.f), -kUp, "Turret", 2.5f},
        {"a ball down on the turret, gun ignored", Cast::Ball, &IgnoredParts::gun, Vec3(0.f, 5.f, 0.f), -kUp, "Turret", 2.1f},
        {"a ray on the turret, antenna ignored", Cast::Ray, &IgnoredParts::antenna, Vec3(0.f, 5.f, 0.f), -kUp, "Turret", 2.5f},
        {"a ray at the gun, nothing ignored", Cast::Ray, nullptr, Vec3(0.f, 1.f, 10.f), -kForward, "Gun", 6.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QueryOptions q;
        q.includeTriggers = false;
        q.ignore = c.ignore ? this->*c.ignore : nullptr;
        RaycastHit hit;
        std::vector<RaycastHit> hits;
        bool found = false;
        switch (c.cast) {
            case Cast::Ray: found = world->raycast(c.origin, c.direction, 20.f, hit, q); break;
            case Cast::Ball: found = world->sphereCast(c.origin, 0.4f, c.direction, 20.f, hit, q); break;
            case Cast::RayAll:
                found = world->raycastAll(c.origin, c.direction, 20.f, hits, q) > 0;
                // The list is sorted nearest first, so its front can be held to the same checks as
                // a single cast; front() needs a list that is not empty.
                if (found) hit = hits.front();
                for (const RaycastHit& h : hits)
                    EXPECT_FALSE(underOrAtIgnored(*h.object, q.ignore)) << h.object->name() << " is ignored";
                break;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(hit.object->name(), c.expected);
        EXPECT_EQ(hit.collider, hit.object->getComponent<Collider>()) << "the hit names the collider struck";
        // A hit on the turret or gun reports the car's body, as they have none of their own; the
        // ground reports null.
        const bool onCar = hit.object == car || hit.object->isDescendantOf(*car);
        EXPECT_EQ(hit.body, onCar ? car->getComponent<RigidBody>() : nullptr);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
    }
}

TEST_F(IgnoredParts, OverlapSkipsWhatItIgnoresAndSeesTheRestOfTheBody) {
    std::vector<Collider*> found;
    // A ball round the turret's top and the car's roof.
    const Vec3 roof(0.f, 2.f, 0.f);
    // The ball spans y 1.3 to 2.7, so it dips below the roof at 1.5 and holds part of the turret,
    // but stays well clear of the gun in front.
    ASSERT_EQ(world->overlapSphere(roof, 0.7f, found), 2);
    EXPECT_EQ(found[0]->object().name(), "Car");
    EXPECT_EQ(found[1]->object().name(), "Turret");
    QueryOptions q;
    q.ignore = turret;
    ASSERT_EQ(world->overlapSphere(roof, 0.7f, found, q), 1);
    EXPECT_EQ(found[0]->object().name(), "Car");
    // Ignoring the car takes the turret with it, as that sits beneath it.
    q.ignore = car;
    EXPECT_EQ(world->overlapSphere(roof, 0.7f, found, q), 0);
    // Inside the gun alone, with the rest of the car seen.
    q.ignore = turret;
    // The ball lies wholly within the gun's box, and the car's own box ends at z 2. The gun is
    // found although another part of the same body is ignored.
    ASSERT_EQ(world->overlapSphere(Vec3(0.f, 1.f, 3.f), 0.1f, found, q), 1);
    EXPECT_EQ(found[0]->object().name(), "Gun");
    EXPECT_EQ(found[0]->attachedRigidBody(), car->getComponent<RigidBody>());
}

TEST_F(Queries, CapsuleAxisChangeRebuildsTheShape) {
    Object& c = scene().createObject("Flyer");
    // Far off to the side, so the zone, wall and hero stay out of these rays' way.
    c.transform().setPosition(Vec3(20.f, 0.f, 0.f));
    auto& cap = c.addComponent<CapsuleCollider>();  // radius 0.5, 2 m tall, along Y
    Bounds b = cap.bounds();
    EXPECT_NEAR(b.extents.y, 1.f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 0.5f, 1e-5f);
    RaycastHit hit;
    // A ray at shoulder height hits the upright capsule.
    EXPECT_TRUE(world->raycast(Vec3(20.f, 0.8f, -5.f), kForward, 10.f, hit));
    // Direction 2 is the Z axis and 1 is Y. The long half-extent of 1 moves from y to z, which
    // takes the capsule out from under a ray at height 0.8.
    cap.setDirection(2);
    b = cap.bounds();
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 1.f, 1e-5f);
    EXPECT_FALSE(world->raycast(Vec3(20.f, 0.8f, -5.f), kForward, 10.f, hit)) << "lying along Z it is only 0.5 high";
    // The near tip is now at z -1, 4 units from the start at -5.
    ASSERT_TRUE(world->raycast(Vec3(20.f, 0.f, -5.f), kForward, 10.f, hit));
    EXPECT_NEAR(hit.distance, 4.f, 1e-3f) << "and 2 m long";
    // Written as a field (a scene or script does that) it changes all the same.
    cap.setDirection(1);
    EXPECT_TRUE(world->raycast(Vec3(20.f, 0.8f, -5.f), kForward, 10.f, hit));
}

TEST_F(Queries, TheObjectsScaleSizesItsColliders) {
    Object& big = box("Big", Vec3(0.f, 0.f, -10.f));
    // A unit box scaled by 4 along Z has a half-depth of 2, so its near face is at -8 and the ray
    // from the origin travels 8.
    big.transform().setLocalScale(Vec3(2.f, 2.f, 4.f));
    const Bounds b = big.getComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.extents.z, 2.f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast(Vec3(0.f), -kForward, 20.f, hit));
    EXPECT_EQ(hit.object, &big);
    EXPECT_NEAR(hit.distance, 8.f, 1e-3f);
    big.transform().setLocalScale(Vec3(1.f));
    ASSERT_TRUE(world->raycast(Vec3(0.f), -kForward, 20.f, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f) << "a scale change rebuilds the shape";
    // Center moves the shape in the object's scaled axes.
    big.getComponent<BoxCollider>()->setCenter(Vec3(0.f, 0.f, 1.f));
    ASSERT_TRUE(world->raycast(Vec3(0.f), -kForward, 20.f, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

}  // namespace
}  // namespace bp::test
