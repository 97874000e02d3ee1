// Scenery is looked at again only where something changed: the world listens to
// its objects' poses and hears the colliders' setters, which the registry's fields
// call. A static collider moved, turned, scaled or reshaped in any way game code or
// a scene script can do it is where it should be by the next step or query, after
// steps in which nothing moved.
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

// A post 1 m square and 2 m tall stands half a metre above a rack at x = 0; a second rack waits at
// x = 10. Rays straight down tell where the post's top is.
struct Scenery : PhysicsFixture {
    Object* rack = nullptr;
    Object* otherRack = nullptr;
    Object* post = nullptr;
    Scenery() {
        ground();
        rack = &scene().createObject("Rack");
        otherRack = &scene().createObject("OtherRack");
        otherRack->transform().setPosition(Vec3(10.f, 0.f, 0.f));
        post = &box("Post", Vec3(0.f, 1.5f, 0.f), Vec3(1.f, 2.f, 1.f), rack);
        steps(5);  // every pose stamp is old now
    }
    // Height of what a ray from 10 m up meets at x, 0 for the ground.
    float topAt(float x, bool includeTriggers = true) {
        RaycastHit hit;
        QueryOptions q;
        q.includeTriggers = includeTriggers;
        if (!world->raycast(Vec3(x, 10.f, 0.f), -kUp, 20.f, hit, q)) return -1.f;
        return hit.object == post ? hit.point.y : 0.f;
    }
    // As a scene script or the editor writes it: by name, through the registry.
    void write(const char* field, const Value& v) {
        BoxCollider& box = *post->getComponent<BoxCollider>();
        std::string error;
        ASSERT_TRUE(box.type()->field(field)->set(box, v, error)) << error;
    }
};

TEST(SceneryChange, AStaticColliderChangedAnyWayIsSeenByTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(Scenery&)> change;
        float x;       // where the post's top is looked for
        float height;  // what is seen there
        float atOldPlace;  // what is seen at x = 0 then
    };
    const Case cases[] = {
        {"its parent moved", [](Scenery& s) { s.rack->transform().setPosition(Vec3(4.f, 0.f, 0.f)); }, 4.f, 2.5f, 0.f},
        {"its parent lifted", [](Scenery& s) { s.rack->transform().translate(Vec3(0.f, 1.f, 0.f)); }, 0.f, 3.5f, 3.5f},
        {"its parent turned on its side",
         [](Scenery& s) { s.rack->transform().setLocalEulerAngles(Vec3(0.f, 0.f, 90.f)); }, -1.5f, 0.5f, 0.f},
        {"its parent scaled", [](Scenery& s) { s.rack->transform().setLocalScale(Vec3(2.f, 2.f, 1.f)); }, 0.9f, 5.f, 5.f},
        {"moved under another parent", [](Scenery& s) { s.post->setParent(s.otherRack, false); }, 10.f, 2.5f, 0.f},
        {"moved itself", [](Scenery& s) { s.post->transform().setLocalPosition(Vec3(-3.f, 1.5f, 0.f)); }, -3.f, 2.5f, 0.f},
        {"made taller", [](Scenery& s) { s.post->getComponent<BoxCollider>()->setSize(Vec3(1.f, 3.f, 1.f)); }, 0.f, 3.f, 3.f},
        {"its center moved",
         [](Scenery& s) { s.post->getComponent<BoxCollider>()->setCenter(Vec3(2.f, 0.f, 0.f)); }, 2.f, 2.5f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenery s;
        ASSERT_NEAR(s.topAt(0.f), 2.5f, 1e-3f);
        c.change(s);
        s.steps(1);
        EXPECT_NEAR(s.topAt(c.x), c.height, 1e-3f);
        EXPECT_NEAR(s.topAt(0.f), c.atOldPlace, 1e-3f) << "nothing is left behind";
    }
}

// Between two raycasts of one frame, with no step in between, as the follow camera
// makes them: the second sees the write.
TEST(SceneryChange, AFieldWrittenThroughTheRegistryIsSeenByTheNextRaycast) {
    struct Case {
        const char* field;
        Value value;
        float x;       // where the post's top is looked for
        float height;  // what a ray that skips triggers meets there
    };
    const Case cases[] = {
        {"size", Value(Vec3(1.f, 3.f, 1.f)), 0.f, 3.f},
        {"center", Value(Vec3(2.f, 0.f, 0.f)), 2.f, 2.5f},
        {"isTrigger", Value(true), 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Scenery s;
        ASSERT_NEAR(s.topAt(c.x, false), c.x == 0.f ? 2.5f : 0.f, 1e-3f);
        s.write(c.field, c.value);
        EXPECT_NEAR(s.topAt(c.x, false), c.height, 1e-3f) << "the next raycast";
        s.steps(1);
        EXPECT_NEAR(s.topAt(c.x, false), c.height, 1e-3f) << "and after the step";
    }
}

// The world leaves Bullet alone while every body sleeps and nothing changes; a field
// written then is a change all the same.
TEST(SceneryChange, AFieldWrittenWhileEverythingSleepsIsFeltByTheNextStep) {
    struct Case {
        const char* field;
        Value value;
        float restsAt;  // the crate's height once it has fallen
    };
    const Case cases[] = {
        {"isTrigger", Value(true), 0.5f},
        {"size", Value(Vec3(1.f, 1.f, 1.f)), 2.5f},
        {"center", Value(Vec3(3.f, 0.f, 0.f)), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Scenery s;
        Object& crate = s.box("Crate", Vec3(0.f, 3.f, 0.f));
        RigidBody& rb = s.body(crate);
        s.steps(200);
        ASSERT_TRUE(rb.isSleeping()) << "the crate came to rest on the post";
        ASSERT_NEAR(crate.transform().position().y, 3.f, 0.05f);
        s.write(c.field, c.value);
        s.steps(1);
        EXPECT_LT(crate.transform().position().y, 2.999f) << "the crate falls at once";
        s.steps(60);
        EXPECT_NEAR(crate.transform().position().y, c.restsAt, 0.05f);
    }
}

TEST(SceneryChange, BodiesAndTriggersFeelScenerysParentMove) {
    Scenery s;
    // A crate rests on the post; a trigger zone hangs from the second rack.
    Object& crate = s.box("Crate", Vec3(0.f, 3.f, 0.f));
    s.body(crate);
    Object& zone = s.box("Zone", Vec3(10.f, 20.f, 0.f), Vec3(2.f), s.otherRack);
    zone.getComponent<BoxCollider>()->setTrigger(true);
    Touches& heard = s.touches(zone);
    s.steps(50);
    ASSERT_NEAR(crate.transform().position().y, 3.f, 0.05f) << "the crate came to rest on the post";
    ASSERT_EQ(heard.enters, 0);

    // The rack is pulled away under the crate, and the zone lowered onto it.
    s.rack->transform().setPosition(Vec3(0.f, 0.f, 5.f));
    s.otherRack->transform().setPosition(Vec3(0.f, -18.f, 0.f));
    s.steps(1);
    EXPECT_LT(crate.transform().position().y, 3.f) << "the crate falls as soon as the post is gone";
    EXPECT_EQ(heard.enters, 1) << "the lowered zone holds the crate";
    s.steps(60);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "down on the ground";
}

}  // namespace
}  // namespace bp::test
