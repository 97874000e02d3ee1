/*
 * Checks the thrown shield in flight: it goes straight along the facing it starts with, passes the
 * thrower and trigger volumes, stops at the first solid object, pushes that and drops to the
 * floor. A fixture lays the floor and builds the shield from its prefab; tests then add obstacles
 * before running the clock, since the flight begins with the first frames. The outcome is read
 * from the shield's position, its flying state and the object it hit. The last test throws a copy
 * of an inactive template from the hero's throw point, as gameplay does.
 */
#include <gtest/gtest.h>

#include "HeroFixture.h"
#include "actors/IKHandling.h"
#include "actors/ThrownShield.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace bp::test {
namespace {

// Counts what enters a trigger volume, as an enemy's sight volume would.
class VolumeWatch : public Component {
public:
    std::vector<std::string> tags;

protected:
    // Adds one entry for each call, so a shield that entered twice would show as two strings and
    // fail the comparison.
    void onTriggerEnter(const TriggerContact& c) override { tags.emplace_back(c.otherTag); }
};

// A floor, and a thrown shield copied 1.2 m up at the origin, facing +Z (or yawed).
struct ShieldRange : HeroEngine {
    Object* shield = nullptr;
    ThrownShield* thrown = nullptr;

    explicit ShieldRange(float yawDeg = 0.f) {
        Object& floor = scene().createObject("Floor");
        floor.transform().setPosition(Vec3(0.f, -0.5f, 0.f));
        // One unit thick and centred at -0.5, so its top lies at height 0, from which the shield's
        // 1.2 m is measured.
        floor.addComponent<BoxCollider>().size = Vec3(200.f, 1.f, 200.f);
        std::string error;
        const std::string doc = R"({"objects": [{"prefab": "ShieldThrown", "position": [0, 1.2, 0], "rotation": [0, )" +
                                std::to_string(yawDeg) + R"(, 0]}]})";
        EXPECT_TRUE(build(doc, error)) << error;
        shield = find("ShieldThrown");
        // Stays null when the build gave no shield.
        thrown = shield ? shield->getComponent<ThrownShield>() : nullptr;
    }
    // A plain solid box with no body. The caller gets it back to turn it into a trigger, give it a
    // mass or compare it with what was hit.
    Object& wall(const std::string& name, Vec3 at, Vec3 size, const char* tag = nullptr) {
        Object& w = scene().createObject(name);
        if (tag) w.setTag(tag);
        w.transform().setPosition(at);
        w.addComponent<BoxCollider>().size = size;
        return w;
    }
};

TEST(HeroShield, FliesStraightAlongItsStartFacingWhileTheDiscSpins) {
    ShieldRange s(90.f);  // facing +X
    ASSERT_TRUE(s.thrown);
    EXPECT_EQ(s.shield->tag(), "shield");
    Object* disc = s.shield->child("Spin");
    ASSERT_TRUE(disc);
    // The launch belongs to the first frame, so distance and time are measured from after it.
    s.frames(1);
    const Vec3 start = s.shield->transform().position();
    const double t0 = s.now();
    s.runUntil(t0 + 0.5);
    const Vec3 p = s.shield->transform().position();
    // 18 m/s for half a second makes 9 m. The 0.4 m allowed covers one frame of flight, which is
    // 0.3 m.
    EXPECT_NEAR(p.x - start.x, 18.f * 0.5f, 0.4f);
    EXPECT_NEAR(p.y, 1.2f, 1e-3f);
    EXPECT_NEAR(p.z, 0.f, 1e-3f) << "spinning the disc never bends the flight";
    // The turning shows on the child alone; the parent, which carries the flight, keeps its
    // direction.
    EXPECT_GT(std::abs(disc->transform().localEulerAngles().y), 1.f);
    EXPECT_TRUE(s.thrown->flying());
}

TEST(HeroShield, StopsAtTheFirstSolidThingPushesItAndDropsToTheGround) {
    ShieldRange s;
    Object& crate = s.wall("Crate", Vec3(0.f, 1.2f, 6.f), Vec3(0.8f));
    RigidBody& crateBody = crate.addComponent<RigidBody>();
    crateBody.mass = 5.f;
    s.wall("Wall", Vec3(0.f, 2.f, 12.f), Vec3(10.f, 4.f, 0.5f));
    // Stops as soon as the flight ends, with one second as the limit so that a shield that never
    // hits fails instead of hanging the test.
    for (int i = 0; i < 60 && s.thrown->flying(); ++i) s.frames(1);
    ASSERT_FALSE(s.thrown->flying());
    s.frames(1);
    EXPECT_EQ(s.thrown->hitObject(), &crate) << "the crate is in the way before the wall";
    // The crate is 0.8 deep and centred at 6, so its near face is at 5.6 and the shield's centre
    // has to stay in front of it.
    EXPECT_LT(s.shield->transform().position().z, 6.f - 0.4f);
    EXPECT_GT(crateBody.velocity().z, 0.5f) << "the hit pushes what it strikes";

    s.runUntil(s.now() + 2.0);
    EXPECT_NEAR(s.shield->transform().position().y, 0.05f, 0.03f) << "a spent shield lies flat on the floor";
}

TEST(HeroShield, PassesTheThrowerAndTriggerVolumesButTheyNoticeIt) {
    ShieldRange s;
    // Stands right in the path: the box reaches from the floor to 2 m, and the shield passes at
    // 1.2 m. Its Player tag is what sets it apart from the other solid boxes.
    s.wall("Thrower", Vec3(0.f, 1.f, 3.f), Vec3(0.6f, 2.f, 0.6f), "Player");
    Object& volume = s.wall("EnemySight", Vec3(0.f, 1.f, 8.f), Vec3(3.f));
    volume.getComponent<BoxCollider>()->isTrigger = true;
    VolumeWatch& watch = volume.addComponent<VolumeWatch>();
    Object& wall = s.wall("Wall", Vec3(0.f, 2.f, 14.f), Vec3(10.f, 4.f, 0.5f));
    // The wall's near face is at 13.75, about 0.76 s away at 18 m/s, so one second is enough to
    // reach it.
    s.runUntil(s.now() + 1.0);
    EXPECT_EQ(s.thrown->hitObject(), &wall);
    // Exactly one entry, seen by its tag: the volume noticed the shield without stopping it.
    EXPECT_EQ(watch.tags, (std::vector<std::string>{"shield"}));
}

// The throw as the gameplay flow makes it: a copy of the template at the hero's throw
// point, with its rotation, leaves the hero behind and flies along his facing.
TEST(HeroShield, ACopyAtTheHerosThrowPointFliesAlongHisFacing) {
    HeroEngine e;
    std::string error;
    // Any object field can hold the template; IKHandling without an Animator is inert.
    ASSERT_TRUE(e.build(R"({"objects": [
        {"prefab": "Hero", "position": [2, 0, 1], "rotation": [0, 90, 0]},
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
        {"name": "Holder", "components": [{"type": "IKHandling", "IKTarget": {"prefab": "ShieldThrown"}}]}]})",
                        error))
        << error;
    e.frames(2);
    Object* hero = e.find("Hero");
    Object* templ = e.find("Holder")->getComponent<IKHandling>()->IKTarget.get();
    ASSERT_TRUE(hero && templ);
    // A prefab held in a field is only a template. If it were active it would fly off by itself
    // before anyone threw it.
    EXPECT_FALSE(templ->activeInHierarchy());
    Object* point = hero->findPath("ShieldPoint");
    // The hero is turned 90 degrees, which takes the forward axis from +Z to +X, and the copy gets
    // that turn from the throw point's world rotation.
    Object& copy = e.scene().instantiate(*templ, point->transform().position(), point->transform().rotation());
    const Vec3 start = copy.transform().position();
    e.runUntil(e.now() + 0.5);
    ThrownShield* thrown = copy.getComponent<ThrownShield>();
    ASSERT_TRUE(thrown);
    EXPECT_TRUE(thrown->flying());
    const Vec3 travelled = copy.transform().position() - start;
    // 9 m are expected after half a second, so this leaves one metre for the frames around launch
    // and end.
    EXPECT_GT(travelled.x, 8.f) << "along the hero's facing (+X)";
    EXPECT_NEAR(travelled.z, 0.f, 1e-3f);
    EXPECT_EQ(copy.tag(), "shield");
}

}  // namespace
}  // namespace bp::test
