#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "HeroFixture.h"
#include "actors/IKHandling.h"
#include "actors/EnemyAI.h"
#include "actors/EnemyTypes.h"
#include "mission/MissionTypes.h"
#include "actors/ThrownShield.h"
#include "platform/physics/CapsuleCollider.h"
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
        floor.addComponent<BoxCollider>().setSize(Vec3(200.f, 1.f, 200.f));
        std::string error;
        const std::string doc = R"({"objects": [{"prefab": "ShieldThrown", "position": [0, 1.2, 0], "rotation": [0, )" +
                                std::to_string(yawDeg) + R"(, 0]}]})";
        EXPECT_TRUE(build(doc, error)) << error;
        shield = find("ShieldThrown");
        thrown = shield ? shield->getComponent<ThrownShield>() : nullptr;
    }
    Object& wall(const std::string& name, Vec3 at, Vec3 size, const char* tag = nullptr) {
        Object& w = scene().createObject(name);
        if (tag) w.setTag(tag);
        w.transform().setPosition(at);
        w.addComponent<BoxCollider>().setSize(size);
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
    s.wall("Thrower", Vec3(0.f, 1.f, 3.f), Vec3(0.6f, 2.f, 0.6f), "Player");
    Object& volume = s.wall("EnemySight", Vec3(0.f, 1.f, 8.f), Vec3(3.f));
    volume.getComponent<BoxCollider>()->setTrigger(true);
    VolumeWatch& watch = volume.addComponent<VolumeWatch>();
    Object& wall = s.wall("Wall", Vec3(0.f, 2.f, 14.f), Vec3(10.f, 4.f, 0.5f));
    s.runUntil(s.now() + 1.0);
    EXPECT_EQ(s.thrown->hitObject(), &wall);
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

// A man to strike: a kinematic capsule, moved by the test each physics step.
struct Runner : Component {
    Vec3 velocity{0.f};

protected:
    void onFixedUpdate(float dt) override {
        if (RigidBody* b = getComponent<RigidBody>()) b->movePosition(b->position() + velocity * dt);
    }
};

struct Target {
    Object* object = nullptr;
    Runner* runner = nullptr;
};

Target man(HeroEngine& e, const std::string& name, Vec3 at, Vec3 velocity = Vec3(0.f)) {
    if (!e.registry.find("Runner")) {
        registerMissionTypes(e.registry);
        registerEnemyTypes(e.registry);
        e.registry.add<Runner>("Runner");
    }
    Object& o = e.scene().createObject(name);
    o.setTag("Enemy");
    o.transform().setPosition(at);
    RigidBody& b = o.addComponent<RigidBody>();
    b.isKinematic = true;
    b.useGravity = false;
    CapsuleCollider& c = o.addComponent<CapsuleCollider>();
    c.setRadius(0.35f);
    c.setHeight(1.8f);
    c.setCenter(Vec3(0.f, 0.9f, 0.f));
    // The shield flies at fighters: a pursuer's component makes him one.
    o.addComponent<EnemyAI>();
    Runner& r = o.addComponent<Runner>();
    r.velocity = velocity;
    return {&o, &r};
}

// Flies the shield until it stops or `seconds` pass; what stopped it.
Object* flyOut(ShieldRange& s, double seconds) {
    const double until = s.now() + seconds;
    while (s.thrown->flying() && s.now() < until) s.frames(1);
    return s.thrown->flying() ? nullptr : s.thrown->hitObject();
}

// Thrown at a man who is not straight ahead, or who runs across while it flies, the
// shield bends its flight to him and strikes him.
struct HomingCase {
    const char* name;
    Vec3 at;
    Vec3 velocity;
};
void PrintTo(const HomingCase& c, std::ostream* os) { *os << c.name; }
class ShieldHoming : public ::testing::TestWithParam<HomingCase> {};

TEST_P(ShieldHoming, ReachesTheManItWasThrownAt) {
    const HomingCase& c = GetParam();
    ShieldRange s;
    Target t = man(s, "Gangster", c.at, c.velocity);
    s.thrown->target = t.object;
    s.frames(1);
    EXPECT_EQ(flyOut(s, 2.0), t.object);
}

INSTANTIATE_TEST_SUITE_P(HeroShield, ShieldHoming,
                         ::testing::Values(HomingCase{"OffToTheSide", Vec3(3.f, 0.f, 8.f), Vec3(0.f)},
                                           HomingCase{"RunningAcross", Vec3(0.f, 0.f, 10.f), Vec3(4.f, 0.f, 0.f)},
                                           HomingCase{"UpOnALedge", Vec3(1.f, 1.f, 9.f), Vec3(0.f)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A man running at the shield closes part of the gap between two of its sweeps; from
// any start it strikes him rather than passing through.
TEST(HeroShield, AManRunningAtItIsStruckWhateverTheGapBetweenSweeps) {
    for (float z : {7.9f, 8.0f, 8.07f, 8.13f, 8.2f, 8.27f, 8.33f, 8.4f}) {
        ShieldRange s;
        Target t = man(s, "Runner", Vec3(0.f, 0.f, z), Vec3(0.f, 0.f, -3.2f));
        s.thrown->target = t.object;
        s.frames(1);
        EXPECT_EQ(flyOut(s, 2.0), t.object) << "from " << z << " m";
    }
}

// Past the man (he ducked behind it, or it was thrown with him behind), or once he is
// down, it flies straight on: a shield does not turn round in the air.
TEST(HeroShield, FliesStraightOnceThePastOrFallen) {
    {
        ShieldRange s;
        Target t = man(s, "Behind", Vec3(0.5f, 0.f, -6.f));
        s.thrown->target = t.object;
        s.frames(1);
        s.runUntil(s.now() + 0.3);
        EXPECT_GT(s.shield->transform().position().z, 4.f);
        EXPECT_NEAR(s.shield->transform().position().x, 0.f, 1e-3f);
    }
    {
        ShieldRange s;
        Target t = man(s, "Fallen", Vec3(4.f, 0.f, 8.f));
        t.object->getComponent<EnemyAI>()->isDead = true;
        s.thrown->target = t.object;
        s.frames(1);
        s.runUntil(s.now() + 0.4);
        EXPECT_NEAR(s.shield->transform().position().x, 0.f, 1e-3f);
    }
}

// Two shields after one man: the second flies through the first, lying spent at his
// feet or still on its way, and reaches him too; a spent one is put away after a while.
TEST(HeroShield, ASecondShieldFliesThroughTheFirstAndSpentOnesArePutAway) {
    ShieldRange s;
    Target t = man(s, "Gangster", Vec3(0.f, 0.f, 6.f));
    s.thrown->target = t.object;
    s.frames(1);
    ASSERT_EQ(flyOut(s, 1.0), t.object);
    Object* first = s.shield;
    ThrownShield* firstThrown = s.thrown;
    // The second, straight after, while the first is still falling in front of him.
    std::string error;
    ASSERT_TRUE(s.build(R"({"objects": [{"prefab": "ShieldThrown", "name": "Second", "position": [0, 1.2, 0]}]})", error))
        << error;
    Object* second = s.find("Second");
    ThrownShield* secondThrown = second->getComponent<ThrownShield>();
    secondThrown->target = t.object;
    s.frames(1);
    const double until = s.now() + 1.0;
    while (secondThrown->flying() && s.now() < until) s.frames(1);
    EXPECT_EQ(secondThrown->hitObject(), t.object);

    s.runUntil(s.now() + firstThrown->spentSec);
    EXPECT_FALSE(first->findPath("Spin")->activeSelf()) << "put away";
    EXPECT_FALSE(first->getComponent<BoxCollider>()->enabled());
}

}  // namespace
}  // namespace bp::test
