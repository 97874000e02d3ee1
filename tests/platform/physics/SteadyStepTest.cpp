// Steady physics steps allocate nothing: every buffer of the world is kept and
// reused, and Bullet's own pools are warm. Both the C++ heap and Bullet's
// allocator are counted while a busy scene runs, with a collider's first event in
// the counted frames and a diagnostic line for each trigger entry, as the traffic
// writes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "AllocationCounter.h"
#include "PhysicsFixture.h"

namespace {
// Counts allocations only, as frees do not matter here. The test compares two readings, so what
// building the scene adds does not count against it.
std::atomic<long> gBulletAllocations{0};
// Memory from here must go back through countedBulletFree, so the two functions are installed as a
// pair.
void* countedBulletAlloc(std::size_t n) {
    ++gBulletAllocations;
    return std::malloc(n);
}
void countedBulletFree(void* p) { std::free(p); }
}  // namespace


namespace bp::test {
namespace {

// Counts notifications without keeping anything.
class Quiet : public Component {
public:
    // A bare number, because Touches would spoil the measurement: it builds a string and grows a
    // vector with every notification.
    int heard = 0;

protected:
    void onContactBegin(const Contact&) override { ++heard; }
    void onContactStay(const Contact&) override { ++heard; }
    void onContactEnd(const Contact&) override { ++heard; }
    void onTriggerEnter(const TriggerContact& c) override {
        ++heard;
        engine().log().writeJoined({"Quiet: ", c.otherTag, " entered ", object().name()});
    }
    void onTriggerExit(const TriggerContact&) override { ++heard; }
    void onParticleHit(Object&) override { ++heard; }
};

// Stands in for a particle system with 20 vertical segments, half a metre apart from x = -5 to
// 4.5. Each runs from y = 3 down to -1, so it passes through the ground's top at 0. Segments are
// added to the list without clearing it.
class Sprinkler : public ParticleSegments {
public:
    explicit Sprinkler(Object& o) : o_(o) {}
    Object& particleObject() override { return o_; }
    bool collidesNow() const override { return true; }
    void appendSegments(std::vector<std::pair<Vec3, Vec3>>& out) const override {
        for (int i = 0; i < 20; ++i) out.emplace_back(Vec3(i * 0.5f - 5.f, 3.f, 0.f), Vec3(i * 0.5f - 5.f, -1.f, 0.f));
    }

private:
    Object& o_;
};

TEST(SteadySteps, ABusySceneStepsAndAnswersQueriesWithoutAllocating) {
    btAlignedAllocSetCustom(countedBulletAlloc, countedBulletFree);
    {
        PhysicsFixture f;
        f.ground();
        f.scene().find("Ground")->addComponent<Quiet>();
        for (int i = 0; i < 10; ++i) {
            Object& b = f.box("Crate" + std::to_string(i), Vec3(i * 1.2f - 6.f, 0.5f + (i % 3), 0.f));
            f.body(b);
            b.addComponent<Quiet>();
        }
        Object& zone = f.box("Zone", Vec3(0.f, 1.f, 0.f), Vec3(4.f));
        zone.getComponent<BoxCollider>()->setTrigger(true);
        Quiet& zoneEars = zone.addComponent<Quiet>();
        Object& platform = f.box("Platform", Vec3(0.f, 0.25f, 4.f), Vec3(2.f, 0.5f, 2.f));
        f.body(platform, true);
        // Out of everyone's way until the counted frames, then into the zone.
        Object& latecomer = f.box("Latecomer", Vec3(30.f, 1.f, 0.f), Vec3(0.5f));
        f.body(latecomer, true);
        latecomer.setTag("Late");
        Object& sprinklerObject = f.scene().createObject("Sprinkler");
        Sprinkler sprinkler(sprinklerObject);
        f.world->addParticleSource(&sprinkler);
        std::vector<RaycastHit> hits;
        hits.reserve(16);
        auto frame = [&](int i) {
            platform.transform().setPosition(Vec3(std::sin(i * 0.05f) * 3.f, 0.25f, 4.f));
            if (i >= 250) latecomer.transform().setPosition(Vec3(0.f, 1.f, 1.6f));
            f.world->physicsStep(*f.engine, 0.02f);
            f.world->deliverPhysicsEvents(*f.engine);
            RaycastHit hit;
            f.world->raycast(Vec3(0.f, 5.f, -10.f), Vec3(0.f, -0.3f, 1.f), 50.f, hit);
            f.world->raycastAll(Vec3(-10.f, 0.5f, 0.f), kRight, 30.f, hits);
            f.world->sphereCast(Vec3(0.f, 4.f, 4.f), 0.5f, -kUp, 5.f, hit);
        };
        for (int i = 0; i < 200; ++i) frame(i);
        const long bullet0 = gBulletAllocations;
        const auto heap = alloc::countDuring([&] {
            for (int i = 200; i < 250; ++i) frame(i);
        });
        EXPECT_EQ(heap, 0u);
        EXPECT_EQ(gBulletAllocations - bullet0, 0);
        // A new pair is Bullet's to allocate for (a tree node, the pair's algorithm);
        // our side of its first event (the event's references, the line) is not.
        const auto heapWithLatecomer = alloc::countDuring([&] {
            for (int i = 250; i < 300; ++i) frame(i);
        });
        EXPECT_EQ(heapWithLatecomer, 0u);
        EXPECT_GT(zoneEars.heard, 0) << "the scene was busy";
        EXPECT_TRUE(f.engine->log().contains("Quiet: Late entered Zone")) << "the latecomer met the zone in the counted frames";
        f.world->removeParticleSource(&sprinkler);
    }
}

}  // namespace
}  // namespace bp::test
