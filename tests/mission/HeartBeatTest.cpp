/*
 * Checks a trace that steps forward each frame and leaves a spark where it touches something. Most
 * tests deliver contacts by hand, and the last lets the physics world produce them. Movement runs
 * on real time while a spark's life runs on game time, so the tests change the time scale to tell
 * the two apart. Sparks are recognised as scene roots by name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HudFixture.h"
#include "mission/HeartBeat.h"
#include "platform/core/Events.h"

namespace bp::test {
namespace {

struct Monitor : HudFixture, ::testing::Test {
    // One frame has already run when a test body begins, so the trace has taken its first step.
    Monitor() { load("Monitor"); frames(1); }
    Object& trace() { return object("Trace"); }
    HeartBeat& beat() { return component<HeartBeat>("Trace"); }
    // Looks at roots only, so a spark still attached to the trace is not counted. Sparks marked
    // for destruction are skipped too.
    std::vector<Object*> sparks() {
        std::vector<Object*> out;
        for (const auto& r : scene().roots())
            if (r->name() == "Spark" && !r->destroyRequested()) out.push_back(r.get());
        return out;
    }
    // Hands a contact straight to the trace without a physics world. The spark exists as soon as
    // this returns, before another frame runs.
    void touch() {
        Contact c;
        c.other = &object("GamePlay");
        scene().deliverContact(trace(), ContactPhase::Begin, c);
    }
};

TEST_F(Monitor, StepsAlongItsOwnAxesAtItsPaceEvenWhilePaused) {
    // Turned a quarter right, so its forward is the world's +x; 0.5 per 1/60 s frame after the first.
    EXPECT_NEAR(trace().transform().position().x, 0.5f, 1e-4);
    frames(3);
    EXPECT_NEAR(trace().transform().position().x, 2.0f, 1e-4);
    engine->setTimeScale(0.f);
    frames(2);
    EXPECT_NEAR(trace().transform().position().x, 3.0f, 1e-4) << "the step ignores the time scale";
    // 0.1 s is six frames of 1/60 s at 0.5 each, so the trace goes from 3.0 to 6.0.
    engine->runFrame(0.1f);
    EXPECT_NEAR(trace().transform().position().x, 6.0f, 1e-4) << "a frame six times as long steps six times as far";
    EXPECT_NEAR(trace().transform().position().z, 0.f, 1e-4);
    EXPECT_NEAR(trace().transform().position().y, 2.f, 1e-4);
}

TEST_F(Monitor, EveryContactLeavesASparkWhereItHappenedForThreeSecondsOfGameTime) {
    const Vec3 at = trace().transform().position();
    touch();
    std::vector<Object*> first = sparks();
    ASSERT_EQ(first.size(), 1u);
    Ref<Object> a = first[0];
    EXPECT_EQ(a->parent(), nullptr) << "let go of the trace";
    // The template sits one metre ahead of the trace, in the trace's own frame.
    const Vec3 expected = at + Vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(glm::distance(a->transform().position(), expected), 0.f, 1e-4);

    frames(framesFor(1.0));
    EXPECT_NEAR(glm::distance(a->transform().position(), expected), 0.f, 1e-4) << "stays while the trace moves on";
    touch();
    touch();  // several in quick succession, each its own spark
    ASSERT_EQ(sparks().size(), 3u);
    // The older of the two new sparks, made one second after the first, so it should go one second
    // after it.
    Ref<Object> b = sparks()[1];

    // A pause holds their lives: three seconds of game time, not of the clock.
    engine->setTimeScale(0.f);
    frames(framesFor(5.0));
    EXPECT_EQ(sparks().size(), 3u);
    engine->setTimeScale(1.f);

    // One second passed before the pause, which adds nothing. Two more make three, and this stops
    // a frame short of that.
    frames(framesFor(2.0) - 1);
    EXPECT_TRUE(a) << "one frame short of three seconds";
    frames(1);
    EXPECT_FALSE(a) << "gone three seconds after its contact";
    EXPECT_TRUE(b);
    frames(framesFor(1.0));
    EXPECT_FALSE(b);
    EXPECT_TRUE(sparks().empty());
}

TEST_F(Monitor, WithoutATemplateAContactMakesNothing) {
    beat().spark = nullptr;
    touch();
    frames(1);
    EXPECT_TRUE(sparks().empty());
}

// Builds its own fixture because the physics world has to be added before the scene is loaded.
TEST(MonitorPins, TouchesThroughThePhysicsWorldEachLeaveOneSpark) {
    HudFixture f;
    f.addPhysics();
    f.load("MonitorPins");
    auto sparks = [&] {
        std::vector<Object*> out;
        for (const auto& r : f.scene().roots())
            if (r->name() == "Spark" && !r->destroyRequested()) out.push_back(r.get());
        return out;
    };
    // 0.1 m a frame: the trace reaches the first pin at about x = 1.5 in the 16th frame.
    f.frames(10);
    EXPECT_TRUE(sparks().empty());
    f.frames(20);
    ASSERT_EQ(sparks().size(), 1u) << "one touch, one spark, however long it lasts";
    const float firstX = sparks()[0]->transform().position().x;
    EXPECT_GT(firstX, 1.5f);
    EXPECT_LT(firstX, 3.0f) << "left where the pin was touched, a metre ahead of the trace";
    // Sixty frames so far put the trace near x = 6, past the second pin.
    f.frames(30);
    ASSERT_EQ(sparks().size(), 2u);
    EXPECT_NEAR(sparks()[0]->transform().position().x, firstX, 1e-4) << "sparks stay put";
    f.frames(HudFixture::framesFor(3.0));
    // The second spark was touched somewhere in frames 31 to 60, so it may or may not have gone by
    // frame 240. One more second settles it.
    EXPECT_LE(sparks().size(), 1u) << "the first is gone three seconds later";
    f.frames(HudFixture::framesFor(1.0));
    EXPECT_TRUE(sparks().empty());
}

}  // namespace
}  // namespace bp::test
