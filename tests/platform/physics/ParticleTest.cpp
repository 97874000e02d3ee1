/*
 * Checks that line segments handed to the physics world by a particle source reach the colliders
 * they cross as onParticleHit calls. The fake source supplies segments and a switch, a test
 * registers it and runs steps, and Touches components record which system hit them. The source is
 * registered by raw pointer and lives on the test's stack, so it has to be removed before the test
 * body ends, while the fixture's engine still exists.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace bp::test {
namespace {

// Stands in for a particle system: fixed segments, on or off.
class FakeParticles : public ParticleSegments {
public:
    explicit FakeParticles(Object& o) : object_(o) {}
    Object& particleObject() override { return object_; }
    bool collidesNow() const override { return on; }
    void appendSegments(std::vector<std::pair<Vec3, Vec3>>& out) const override {
        out.insert(out.end(), segments.begin(), segments.end());
    }
    bool on = true;
    std::vector<std::pair<Vec3, Vec3>> segments;

private:
    Object& object_;
};

struct Particles : PhysicsFixture, ::testing::Test {};

TEST_F(Particles, ASegmentThroughAColliderNotifiesItsObjectOncePerStep) {
    Object& fire = box("Fire", Vec3(0.f, 0.f, -3.f), Vec3(0.3f));
    fire.setTag("Fire");
    Object& enemy = box("Enemy", Vec3(0.f), Vec3(1.f, 2.f, 1.f));
    // Kinematic, so gravity does not pull it out of the segments' way during the steps.
    body(enemy, true);
    Touches& hit = touches(enemy);
    Touches& self = touches(fire);
    Object& bystander = box("Bystander", Vec3(5.f, 0.f, 0.f));
    Touches& other = touches(bystander);

    FakeParticles particles(fire);
    // Three particles through the enemy, one that starts in the system's own box,
    // one that passes beside everything.
    particles.segments = {{{0.f, 0.f, -1.f}, {0.f, 0.f, 1.f}},
                          {{0.2f, 0.f, -1.f}, {0.2f, 0.f, 1.f}},
                          {{-0.2f, 0.5f, -1.f}, {-0.2f, 0.5f, 0.f}},
                          {{0.f, 0.f, -3.f}, {0.f, 0.f, -2.f}},
                          {{3.f, 0.f, -1.f}, {3.f, 0.f, 1.f}}};
    ParticleHitTester* tester = engine->system<ParticleHitTester>();
    ASSERT_NE(tester, nullptr);
    tester->addParticleSource(&particles);
    steps(3);
    // Three segments cross the enemy in each step, so a notification per segment would give 9
    // here.
    ASSERT_EQ(hit.particleSystems.size(), 3u) << "one notification per step";
    EXPECT_EQ(hit.particleSystems[0], &fire);
    EXPECT_TRUE(self.particleSystems.empty());
    EXPECT_TRUE(other.particleSystems.empty());

    particles.on = false;
    steps(2);
    EXPECT_EQ(hit.particleSystems.size(), 3u);
    particles.on = true;
    // The source is switched on again first, so the silence that follows comes from the removal
    // and not from collidesNow().
    tester->removeParticleSource(&particles);
    steps(2);
    EXPECT_EQ(hit.particleSystems.size(), 3u);
}

TEST_F(Particles, TriggersLetParticlesThrough) {
    Object& fire = scene().createObject("Fire");
    Object& zone = box("Zone", Vec3(0.f), Vec3(1.f));
    zone.getComponent<BoxCollider>()->setTrigger(true);
    Touches& zoneT = touches(zone);
    Object& wall = box("Wall", Vec3(0.f, 0.f, 2.f));
    Touches& wallT = touches(wall);
    FakeParticles particles(fire);
    // Runs through the zone (z -0.5 to 0.5) and on through the wall (1.5 to 2.5).
    particles.segments = {{{0.f, 0.f, -2.f}, {0.f, 0.f, 3.f}}};
    world->addParticleSource(&particles);
    steps(1);
    EXPECT_TRUE(zoneT.particleSystems.empty());
    EXPECT_EQ(wallT.particleSystems.size(), 1u);
    world->removeParticleSource(&particles);
}

}  // namespace
}  // namespace bp::test
