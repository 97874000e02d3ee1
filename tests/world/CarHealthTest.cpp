// Vehicle damage: rams of the player's car on a "Vehicle" bar (failing on the ram
// that finds it empty) and on "Enemy" vehicles (five hits shared by the scene, then a
// fade), with the bar held inside its range, and the arrows turned at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/ui/UiSlider.h"
#include "world/CarHealth.h"

namespace bp::test {
namespace {

// GameConstants is shared by the whole process, so it is reset on both sides of a test: before, to
// start from known values, and after, so hit counts don't leak into other suites.
class VehicleDamage : public ::testing::Test {
protected:
    void SetUp() override { GameConstants::resetAll(); }
    void TearDown() override { GameConstants::resetAll(); }
};

// A level 2 world with the player's car in it. Vehicles are added with vehicle() before f.go() and
// one frame, which runs their start-up; after that ram() can be used.
struct DamageScene {
    WorldFixture f;
    Object* playerCar = nullptr;

    DamageScene() : f(WorldOptions{2}) { playerCar = &f.make("PlayerCar", "playerCar"); }

    // Borrowed pointers into the world of f, valid while the scene lives.
    struct Vehicle {
        Object* object;
        CarHealth* health;
        UiSlider* bar;
    };
    Vehicle vehicle(const std::string& name, const std::string& tag, float minValue = 0.f, float maxValue = 100.f,
                    float start = 100.f) {
        Object& o = f.make(name, tag);
        // The bar is a child of the vehicle, and its range and value are set before CarHealth is
        // given it.
        auto& bar = f.make(name + "Bar", "Untagged", &o).addComponent<UiSlider>();
        bar.minValue = minValue;
        bar.maxValue = maxValue;
        bar.value = start;
        auto& h = o.addComponent<CarHealth>();
        h.gpm = f.gpm;
        h.healthBar = &bar;
        return {&o, &h, &bar};
    }
    // The vehicle is the side that receives the contact and the player's car is the other party;
    // the order of the arguments matters.
    void ram(const Vehicle& v) { f.touch(*v.object, *playerCar); }
};

TEST_F(VehicleDamage, AVehicleLosesAThirdARamAndTheRamThatFindsItEmptyFailsTheLevel) {
    struct Case {
        float minValue, maxValue, start;
        std::vector<float> afterRams;  // the bar after each ram that damages it; the next one fails
    };
    // A ram takes 33 and the result is held at the bar's minimum: 100, 67, 34, 1. A bar at 1
    // counts as empty, so the next ram fails the level. In the last row 3 is not yet empty, so
    // that ram still does damage and 3 - 33 becomes 0.
    const Case cases[] = {
        {0.f, 100.f, 100.f, {67.f, 34.f, 1.f}},
        {0.f, 100.f, 20.f, {0.f}},               // held at its minimum
        {0.f, 100.f, 1.f, {}},                   // found at 1: the first ram fails
        {-50.f, 100.f, 100.f, {67.f, 34.f, 1.f}},  // 1 is "empty" whatever the range
        {0.f, 300.f, 300.f, {267.f, 234.f, 201.f, 168.f, 135.f, 102.f, 69.f, 36.f, 3.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bar " + std::to_string(c.minValue) + ".." + std::to_string(c.maxValue) + " from " +
                     std::to_string(c.start));
        // SetUp runs once for the whole test, so each case has to clear the shared constants
        // itself, before its world is built.
        GameConstants::resetAll();
        DamageScene s;
        auto v = s.vehicle("Bus", "Vehicle", c.minValue, c.maxValue, c.start);
        s.f.go();
        s.f.frames(1);
        for (float want : c.afterRams) {
            s.ram(v);
            EXPECT_FLOAT_EQ(v.bar->value, want);
            EXPECT_FALSE(s.f.failPanel->activeSelf());
        }
        const float last = v.bar->value;
        s.ram(v);
        EXPECT_TRUE(v.health->oneTimeCheck);
        EXPECT_TRUE(s.f.failPanel->activeSelf());
        EXPECT_FLOAT_EQ(v.bar->value, last) << "the failing ram does no damage";
        // Two more rams after the failure must leave a single "Game Over" in the log, which shows
        // that oneTimeCheck holds.
        s.ram(v);
        s.ram(v);
        EXPECT_EQ(s.f.logCount("Game Over"), 1);
        EXPECT_FALSE(s.f.fading());
    }
}

TEST_F(VehicleDamage, FiveEnemyRamsScreamAndEmptyTheBarThenTheSixthFadesOnce) {
    DamageScene s;
    auto v = s.vehicle("Getaway", "Enemy");
    s.f.go();
    s.f.frames(1);
    // An enemy vehicle loses 23 a ram: 100, 77, 54, 31, 8, and then 8 - 23 is held at 0.
    for (float want : {77.f, 54.f, 31.f, 8.f, 0.f}) {
        // The scream is stopped before each ram, so hearing it afterwards proves that this ram
        // started it.
        s.f.scream->stop();
        s.ram(v);
        EXPECT_FLOAT_EQ(v.bar->value, want);
        EXPECT_TRUE(s.f.scream->playing());
    }
    EXPECT_EQ(GameConstants::hitCount, 5);
    EXPECT_FALSE(s.f.fading());
    s.f.scream->stop();
    // With the count at five, this ram takes the other path: it fades, doesn't scream and leaves
    // the count alone.
    s.ram(v);
    EXPECT_TRUE(s.f.fading());
    EXPECT_TRUE(v.health->oneTimeCheck);
    EXPECT_FALSE(s.f.scream->playing());
    EXPECT_FALSE(s.f.failPanel->activeSelf()) << "an enemy vehicle never fails the level";
    EXPECT_TRUE(s.f.logContains("nothing shows showCar"));
    // Gives the first fade time to end; otherwise fading() could not tell it from a new one.
    s.f.runFor(s.f.now(), 3.0);
    s.ram(v);
    EXPECT_FALSE(s.f.fading()) << "later rams do nothing";
    EXPECT_EQ(GameConstants::hitCount, 5);
}

TEST_F(VehicleDamage, TheFiveHitsAreSharedByEveryEnemyVehicleOfTheScene) {
    DamageScene s;
    auto a = s.vehicle("First", "Enemy");
    auto b = s.vehicle("Second", "Enemy");
    s.f.go();
    s.f.frames(1);
    // Three hits leave the first bar at 100 - 69 = 31 and two leave the second at 100 - 46 = 54.
    // Neither is empty, so it is the shared count of five that makes the next ram fade.
    for (int i = 0; i < 3; ++i) s.ram(a);
    for (int i = 0; i < 2; ++i) s.ram(b);
    EXPECT_EQ(GameConstants::hitCount, 5);
    EXPECT_FLOAT_EQ(a.bar->value, 31.f);
    EXPECT_FLOAT_EQ(b.bar->value, 54.f);
    s.ram(a);
    EXPECT_TRUE(a.health->oneTimeCheck);
    EXPECT_FALSE(b.health->oneTimeCheck);
    EXPECT_FLOAT_EQ(a.bar->value, 31.f);
    s.ram(b);
    EXPECT_TRUE(b.health->oneTimeCheck) << "the other vehicle fades once for itself";
}

TEST_F(VehicleDamage, OnlyThePlayersCarDoesDamage) {
    DamageScene s;
    auto v = s.vehicle("Bus", "Vehicle");
    auto e = s.vehicle("Getaway", "Enemy");
    s.f.go();
    s.f.frames(1);
    Object& truck = s.f.make("Truck", "Vehicle");
    // Tries the hero on foot, another vehicle and the enemy vehicle itself, which also touches
    // itself once.
    for (Object* other : {s.f.hero, &truck, e.object}) {
        s.f.touch(*v.object, *other);
        s.f.touch(*e.object, *other);
    }
    EXPECT_FLOAT_EQ(v.bar->value, 100.f);
    EXPECT_FLOAT_EQ(e.bar->value, 100.f);
    EXPECT_EQ(GameConstants::hitCount, 0);
    // An ignored contact is still logged, with the tag of the other object first and the vehicle's
    // own second.
    EXPECT_TRUE(s.f.logged("CarHealth: contact of Player with Vehicle"));
}

TEST_F(VehicleDamage, ADamageableVehicleTakesTheArrowsUnlessItIsAHomeOrHeli) {
    for (const char* tag : {"Vehicle", "Enemy", "Home", "Heli"}) {
        SCOPED_TRACE(tag);
        GameConstants::resetAll();
        DamageScene s;
        auto v = s.vehicle("Car", tag);
        s.f.go();
        s.f.frames(1);
        // Home and Heli points run the same comparison with false expected, so arrows that turned
        // to them would fail the test.
        const bool turns = std::string(tag) == "Vehicle" || std::string(tag) == "Enemy";
        for (Object* a : s.f.arrows) EXPECT_EQ(a->getComponent<MyLookAt>()->target.get() == v.object, turns);
    }
}

}  // namespace
}  // namespace bp::test
