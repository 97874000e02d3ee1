// Vehicle selection: browsing the two vehicles from any starting number, the
// display following the number, and SelectVehicle's choice of model.
#include "FrontendFixture.h"
#include "frontend/VehicleSelection.h"

namespace bp::test {
namespace {

// From 1, nextCar goes to 2, and from 2, 3 or 4 it goes to 1. prevCar takes one off and stops at
// 1, so from 4 it passes 3, which has no vehicle of its own.
TEST(Vehicles, NextAndPrevFromEveryStart) {
    // What stands after each step: L large, S small, "" the scene's own look.
    struct Step {
        const char* op;  // "" is the opening
        int car;
        const char* shows;
        const char* name;
    };
    struct Case {
        int active;
        std::vector<Step> steps;
    } cases[] = {
        {1, {{"", 1, "L", "Luxury Saloon"}, {"nextCar", 2, "S", "HunchBack Coupe"}, {"nextCar", 1, "L", "Luxury Saloon"},
             {"prevCar", 1, "L", "Luxury Saloon"}}},
        {2, {{"", 2, "S", "HunchBack Coupe"}, {"prevCar", 1, "L", "Luxury Saloon"}, {"prevCar", 1, "L", "Luxury Saloon"}}},
        {3, {{"", 3, "L", "Pick a car"}, {"nextCar", 1, "L", "Luxury Saloon"}}},
        // A shop hero number: nothing changes until the number is 1 or 2 again.
        {4, {{"", 4, "L", "Pick a car"}, {"prevCar", 3, "L", "Pick a car"}, {"prevCar", 2, "S", "HunchBack Coupe"}}},
        {4, {{"", 4, "L", "Pick a car"}, {"nextCar", 1, "L", "Luxury Saloon"}}},
    };
    for (const Case& c : cases) {
        FrontendFixture f;
        // Vehicle selection starts from the same number the shop stores, which is why 3 and 4 are
        // possible. It must be set before the scene opens.
        GameConstants::activeCharacter = c.active;
        f.open("VehicleSelection");
        auto* v = f.find<VehicleSelection>();
        for (const Step& s : c.steps) {
            SCOPED_TRACE("from " + std::to_string(c.active) + " " + s.op);
            if (*s.op) {
                f.call("VehicleSelection", s.op);
                EXPECT_FALSE(f.obj("Click")->getComponent<AudioSource>()->playing()) << "browsing is silent";
                // Gives the display a frame to follow the number before it is read.
                f.frames(1);
            }
            EXPECT_EQ(v->currentCar, s.car);
            // Both vehicles standing would give "LS", which no step accepts.
            const std::string shows = std::string(f.shown("Saloon") ? "L" : "") + (f.shown("Coupe") ? "S" : "");
            EXPECT_EQ(shows, s.shows);
            EXPECT_EQ(f.text("CarName"), s.name);
            EXPECT_TRUE(f.log().contains("currentCar: " + std::to_string(s.car)));
        }
    }
}

// Starting from 4, prevCar leads to 3 and leaving for level selection stores it.
TEST(Vehicles, LeavingStoresTheShownNumberOnlyForLevelSelection) {
    {
        FrontendFixture f;
        GameConstants::activeCharacter = 4;
        f.open("VehicleSelection");
        f.call("VehicleSelection", "prevCar");
        f.call("VehicleSelection", "toLevelSelection");
        EXPECT_EQ(GameConstants::activeCharacter, 3) << "stored even when it is no vehicle";
    }
    FrontendFixture f;
    GameConstants::activeCharacter = 2;
    f.open("VehicleSelection");
    // The shown number is now 1, but going to the main menu drops it and the stored 2 stays.
    f.call("VehicleSelection", "nextCar");
    f.call("VehicleSelection", "toMainMenu");
    EXPECT_EQ(GameConstants::activeCharacter, 2);
}

// There is no neutral look here: 0, 3 and 4, which name no vehicle, all get the small one.
TEST(Vehicles, SelectVehicleShowsTheLargeOneOnlyForOne) {
    for (int active : {0, 1, 2, 3, 4}) {
        FrontendFixture f;
        GameConstants::activeCharacter = active;
        f.open("ShowCar");
        EXPECT_EQ(f.shown("Saloon"), active == 1) << active;
        EXPECT_EQ(f.shown("Coupe"), active != 1) << active;
    }
}

}  // namespace
}  // namespace bp::test
