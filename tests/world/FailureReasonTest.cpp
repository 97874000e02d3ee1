// The failure panel names what failed the level: each of the world's failing triggers
// gives its own reason, the way it fails is unchanged (a trigger that calls GameOver
// leaves isLevelFail alone, the torn chain sets it), and the first reason stays.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/ui/UiSlider.h"
#include "world/CarHealth.h"
#include "world/ChainBreak.h"
#include "world/DestinationPoint.h"
#include "world/Obstacles.h"

namespace bp::test {
namespace {

class FailureReasons : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// One of each failing trigger, placed in the world; `fail...` sets it off.
struct Triggers {
    WorldFixture f;
    Object* bus = nullptr;
    Object* playerCar = nullptr;
    Object* water = nullptr;
    Object* barrier = nullptr;
    Object* chain = nullptr;

    Triggers() : f(WorldOptions{2}) {
        playerCar = &f.make("PlayerCar", "playerCar");
        bus = &f.make("Bus", "Vehicle");
        UiSlider& bar = f.make("BusBar", "Untagged", bus).addComponent<UiSlider>();
        bar.maxValue = 100.f;
        bar.value = 1.f;  // the next ram wrecks it
        CarHealth& health = bus->addComponent<CarHealth>();
        health.gpm = f.gpm;
        health.healthBar = &bar;
        water = &f.make("River", "Water");
        water->addComponent<DestinationPoint>().gpm = f.gpm;
        barrier = &f.make("Barrier", "obstacle");
        barrier->addComponent<Obstacles>().gpm = f.gpm;
        chain = &f.make("Chain");
        chain->addComponent<ChainBreak>();
        f.go();
        f.frames(1);
    }

    void wreck() { f.touch(*bus, *playerCar); }
    void drown() { f.touch(*water, *f.hero); }
    void hitObstacle() { f.enter(*barrier, *f.hero); }
    void tearChain() { f.scene().deliverJointBreak(*chain, 120.f); }

    // Plays on until the failure panel is up (the level's end stops the clock), 5 s at most.
    void untilFailed() { f.runFor(f.now(), 5.0); }
    std::string panelSays() const { return f.failReasonText->text; }
};

TEST_F(FailureReasons, EachFailingTriggerNamesItsReasonOnThePanel) {
    struct Case {
        const char* what;
        std::function<void(Triggers&)> fail;
        const char* reason;
        bool setsLevelFail;  // the chain fails through the flag; the others call GameOver
    };
    const std::vector<Case> cases = {
        {"wreck", &Triggers::wreck, "Your vehicle was wrecked.", false},
        {"water", &Triggers::drown, "You ended up in the water.", false},
        {"obstacle", &Triggers::hitObstacle, "You hit an obstacle.", false},
        {"chain", &Triggers::tearChain, "The chain broke.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConstants::resetAll();
        Triggers t;
        c.fail(t);
        t.untilFailed();
        EXPECT_TRUE(t.f.failPanel->activeSelf());
        EXPECT_EQ(t.panelSays(), c.reason);
        EXPECT_EQ(GameConstants::isLevelFail, c.setsLevelFail);
        EXPECT_EQ(t.f.logCount("Game Over"), 1);
    }
}

TEST_F(FailureReasons, TheFirstFailureOfTheLevelKeepsItsReason) {
    struct Case {
        const char* what;
        std::vector<std::function<void(Triggers&)>> fails;  // in this order, in one frame
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"chain then wreck", {&Triggers::tearChain, &Triggers::wreck}, "The chain broke."},
        {"wreck then chain", {&Triggers::wreck, &Triggers::tearChain}, "Your vehicle was wrecked."},
        {"water then wreck", {&Triggers::drown, &Triggers::wreck}, "You ended up in the water."},
        // The obstacle's failure comes 3 s after the hit: the chain torn meanwhile is first.
        {"obstacle then chain", {&Triggers::hitObstacle, &Triggers::tearChain}, "The chain broke."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConstants::resetAll();
        Triggers t;
        for (const auto& fail : c.fails) fail(t);
        t.untilFailed();
        EXPECT_EQ(t.panelSays(), c.reason);
        EXPECT_EQ(std::string(GameConstants::failMessage(GameConstants::failReason)), c.reason);
        EXPECT_EQ(t.f.logCount("Game Over"), 1);
    }
}

TEST_F(FailureReasons, AFailureAfterTheLevelIsCompleteNamesNothing) {
    Triggers t;
    t.f.gpm->LevelComplete();
    t.wreck();
    t.drown();
    EXPECT_EQ(GameConstants::failReason, FailReason::None);
    EXPECT_FALSE(t.f.failPanel->activeSelf());
}

}  // namespace
}  // namespace bp::test
