// The gameplay flow polls the level state every frame without allocating.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "MissionFixture.h"

namespace bp::test {
namespace {

// Warms the mission up, switches on the polled flags, and then counts the allocations of 120
// frames.
TEST(GamePlaySteadyFrame, PollingTheLevelStateAllocatesNothing) {
    GameConstants::resetAll();
    {
        MissionFixture f(levelOptions(3, true));
        f.frames(MissionFixture::framesIn(2.5));  // past the reward subscription
        GameConstants::isCarryingPatient = true;
        GameConstants::joystickCheck = true;
        // One short of the three that complete level 3, so the rules keep being polled and the
        // level does not end during the count.
        GameConstants::enemyDeadCount = 2;
        f.heroAnim->setBool("Grounded", false);
        f.heroAnim->setBool("Fly", true);
        f.frames(2);
        // Makes one allocation on purpose: a counter that was not working would also report zero
        // below. The volatile pointer keeps the compiler from dropping it.
        const auto probe = alloc::countDuring([] {
            auto v = std::make_unique<std::vector<int>>(64);
            volatile int* escape = v->data();
            (void)escape;
        });
        ASSERT_GT(probe, 0u) << "the counter is live";
        alloc::startCounting();
        f.frames(120);
        EXPECT_EQ(alloc::stopCounting(), 0u);
        EXPECT_TRUE(f.heroAnim->getBool("isPatient"));
        EXPECT_TRUE(f.heroAnim->getBool("isPatient2"));
    }
    GameConstants::resetAll();
}

}  // namespace
}  // namespace bp::test
