/*
 * Loads the Briefing scene and calls the objective box's operations by name, as a script would,
 * checking that showing activates the box and sets its line and that hiding deactivates it.
 */
#include <gtest/gtest.h>

#include "HudFixture.h"
#include "mission/ObjectiveBox.h"
#include "platform/ui/UiText.h"

namespace bp::test {
namespace {

struct Objective : HudFixture, ::testing::Test {
    Objective() { load("Briefing"); frames(1); }
    ObjectiveBox& box() { return component<ObjectiveBox>("ObjectiveBox"); }
};

TEST_F(Objective, ShowingPutsTheBoxUpWithItsLineAndHidingTakesItAway) {
    EXPECT_FALSE(object("ObjectiveBox").activeInHierarchy());
    call(box(), "showObjBox", Value(std::string("Reach the rooftop")));
    EXPECT_TRUE(object("ObjectiveBox").activeInHierarchy());
    EXPECT_EQ(component<UiText>("Line").text, "Reach the rooftop");
    frames(1);
    call(box(), "showObjBox", Value(std::string("Stop the robbers")));
    EXPECT_EQ(component<UiText>("Line").text, "Stop the robbers") << "a shown box takes a new line at once";
    call(box(), "hideObjBox");
    EXPECT_FALSE(object("ObjectiveBox").activeSelf());
    // Hiding leaves the text alone; the next showObjBox call replaces it.
    EXPECT_EQ(component<UiText>("Line").text, "Stop the robbers");
}

}  // namespace
}  // namespace bp::test
