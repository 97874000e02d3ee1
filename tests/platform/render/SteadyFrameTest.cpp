// A steady frame of the render layer allocates nothing: counted through the
// program's own operator new, headless and while drawing into a window.
#include <atomic>
#include <cstdlib>
#include <new>

#include "WindowFixture.h"
#include "platform/render/ParticleSystem.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// GCC pairs its inlined view of the library's new with this free and warns; the
// pair is the program's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* counted(std::size_t n) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* countedOrThrow(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return countedOrThrow(n); }
void* operator new[](std::size_t n) { return countedOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace bp::test {
namespace {

long allocationsDuring(const std::function<void()>& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

// Every preset burning, a burst going off now and then, a fade running.
void addEffects(RenderEngine& w) {
    for (const char* preset : {"fire", "thrust", "sparks", "explosion"}) {
        Object& o = w.scene().createObject(preset);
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
    EXPECT_EQ(allocationsDuring([&] { busyFrames(w, frame, 240); }), 0);
}

TEST_F(RenderWindow, SteadyFramesDrawingIntoTheWindowAllocateNothing) {
    world->load("Block");
    addEffects(*world);
    const auto frame = [&] { runFrames(1); };
    busyFrames(*world, frame, 60);
    EXPECT_EQ(allocationsDuring([&] { busyFrames(*world, frame, 90); }), 0);
    EXPECT_GT(world->render->stats().particles, 0);
}

}  // namespace
}  // namespace bp::test
