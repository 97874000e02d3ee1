// A steady frame of animation allocates nothing: counted through the program's own
// operator new while a walking, reaching, cross-fading hero is animated.
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "AnimFixture.h"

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
    const auto seen = alloc::countDuring([] {
        auto probe = std::make_unique<std::vector<int>>(64);
        volatile int* escape = probe->data();
        (void)escape;
    });
    ASSERT_GT(seen, 0u);

    alloc::startCounting();
    for (int i = 0; i < 120; ++i) {
        if (i == 40) a.setBool("punch", true);  // a cross-faded state change mid-run
        if (i == 70) a.setBool("punch", false);
        if (i == 90) target = 2.f;
        system->animate(*engine, kFrameSec);
    }
    EXPECT_EQ(alloc::stopCounting(), 0u);
    EXPECT_EQ(a.currentState(), "Locomotion");
    EXPECT_GT(hero->transform().position().z, 1.f) << "the hero did walk";
}

}  // namespace
}  // namespace bp::test
