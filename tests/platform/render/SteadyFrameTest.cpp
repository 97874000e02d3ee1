// A steady frame of the render layer allocates nothing: counted through the
// program's own operator new, headless and while drawing into a window.
#include <functional>
#include <string>

#include "AllocationCounter.h"
#include "WindowFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace bp::test {
namespace {

// Every preset burning, a burst going off now and then, a fade running.
void addEffects(RenderEngine& w) {
    for (ParticlePreset preset : {ParticlePreset::Fire, ParticlePreset::Thrust, ParticlePreset::Sparks, ParticlePreset::Explosion}) {
        Object& o = w.scene().createObject(std::string(enumName(preset)));
        o.setActive(false);
        auto& p = o.addComponent<ParticleSystem>();
        p.preset = preset;
        p.collides = true;
        o.setActive(true);
    }
}

void busyFrames(RenderEngine& w, const std::function<void()>& frame, int n) {
    for (int i = 0; i < n; ++i) {
        if (i % 40 == 0) w.scene().find("sparks")->getComponent<ParticleSystem>()->play();
        if (i % 50 == 0) w.render->fade().fadeTo(i % 100 == 0 ? 0.6f : 0.f, 0.5f);
        frame();
    }
}

TEST(RenderSteadyFrame, HeadlessFramesAllocateNothing) {
    RenderEngine w;
    w.load("Block");
    addEffects(w);
    const auto frame = [&] { w.engine->runFrame(kFrameSec); };
    busyFrames(w, frame, 120);  // warm up: every array at its working size
    EXPECT_EQ(alloc::countDuring([&] { busyFrames(w, frame, 240); }), 0u);
}

TEST_F(RenderWindow, SteadyFramesDrawingIntoTheWindowAllocateNothing) {
    world->load("Block");
    addEffects(*world);
    // Switched on long after the load, between two frames, as a delayed call does:
    // the frames after it draw it without allocating.
    Object& late = world->scene().createObject("Late");
    late.setActive(false);
    late.addComponent<MeshRenderer>();
    const auto frame = [&] { runFrames(1); };
    busyFrames(*world, frame, 60);
    late.setActive(true);
    EXPECT_EQ(alloc::countDuring([&] { busyFrames(*world, frame, 90); }), 0u);
    EXPECT_GT(world->render->stats().particles, 0);
}

}  // namespace
}  // namespace bp::test
