/*
 * Loads the Health scene, sets the shared hit count and calls changeHealth by name, then reads
 * which of the five pips are still active.
 */
#include <gtest/gtest.h>

#include <array>

#include "HudFixture.h"
#include "mission/UserHealth.h"

namespace bp::test {
namespace {

struct HealthPips : HudFixture, ::testing::Test {
    HealthPips() { load("Health"); frames(1); }
    UserHealth& health() { return component<UserHealth>("Health"); }
    // Which of Pip1..Pip5 are on, as "11111".
    std::string pips() {
        std::string s;
        // The leftmost character is Pip1, so "11110" means that Pip5 is off.
        for (int i = 1; i <= 5; ++i) s += object("Pip" + std::to_string(i)).activeSelf() ? '1' : '0';
        return s;
    }
};

struct PipCase {
    int hitCount;
    const char* after;
};

TEST_F(HealthPips, EachHitCountSwitchesOffItsOwnPipOnly) {
    // Hit n switches off pip 6 - n: hit 1 takes Pip5 and hit 5 takes Pip1. Counts outside 1 to 5
    // change nothing.
    const PipCase cases[] = {{0, "11111"}, {1, "11110"}, {2, "11101"}, {3, "11011"},
                             {4, "10111"}, {5, "01111"}, {6, "11111"}, {-1, "11111"}};
    for (const PipCase& c : cases) {
        SCOPED_TRACE("hitCount " + std::to_string(c.hitCount));
        // Put back by hand, since changeHealth does not switch pips on and each case needs a full
        // bar.
        for (int i = 1; i <= 5; ++i) object("Pip" + std::to_string(i)).setActive(true);
        GameConstants::hitCount = c.hitCount;
        call(health(), "changeHealth");
        EXPECT_EQ(pips(), c.after);
    }
}

TEST_F(HealthPips, RamsOneByOneEmptyTheBarAndNothingComesBack) {
    for (int hit = 1; hit <= 5; ++hit) {
        GameConstants::hitCount = hit;
        call(health(), "changeHealth");
        call(health(), "changeHealth");  // the same count twice switches off the same pip again
    }
    EXPECT_EQ(pips(), "00000");
    GameConstants::hitCount = 0;
    call(health(), "changeHealth");
    EXPECT_EQ(pips(), "00000") << "no pip is ever switched back on";
}

}  // namespace
}  // namespace bp::test
