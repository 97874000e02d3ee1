// A steady frame of animation allocates nothing: counted through the program's own
// operator new while a walking, reaching, cross-fading hero is animated.
#include <atomic>
#include <cstdlib>
#include <new>

#include "AnimFixture.h"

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

// Every plain form, so no allocation made here is freed by another allocator.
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

struct SteadyFrame : AnimFixture, ::testing::Test {
    SteadyFrame() : AnimFixture("") {}
};

TEST_F(SteadyFrame, AnimationPassAllocatesNothing) {
    build(R"({"objects": [{"prefab": "RigTestFigure", "name": "Hero"}]})");
    Object* hero = scene().find("Hero");
    ASSERT_TRUE(hero);
    Animator& a = animator(*hero);
    float target = 1.f;
    hero->addComponent<Listener>().everyFrame = [&](Listener&, float dt) {
        a.setFloat("Speed", target, 0.1f, dt);
        a.setBool(Animator::parameterId("Grounded"), true);
    };
    HandReacher& reach = hero->addComponent<HandReacher>();
    reach.goal = Vec3(0.4f, 1.3f, 0.4f);
    AnimationSystem* system = engine->system<AnimationSystem>();
    frames(30);

    // The counter itself sees an allocation.
    counting = true;
    auto probe = std::make_unique<std::vector<int>>(64);
    volatile int* escape = probe->data();
    (void)escape;
    counting = false;
    ASSERT_GT(allocations.load(), 0);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 120; ++i) {
        if (i == 40) a.setBool("punch", true);  // a cross-faded state change mid-run
        if (i == 70) a.setBool("punch", false);
        if (i == 90) target = 2.f;
        system->animate(*engine, kFrameSec);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(a.currentState(), "Locomotion");
    EXPECT_GT(hero->transform().position().z, 1.f) << "the hero did walk";
}

}  // namespace
}  // namespace bp::test
