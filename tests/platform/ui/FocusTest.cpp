// Keyboard and pad focus: the first key shows it, arrows and the D-pad move it to
// the nearest reachable button that way, Enter or A presses, a finger hides it,
// panels keep it inside and buttons that opt out are skipped.
#include <gtest/gtest.h>

#include "UiFixture.h"

namespace bp::test {
namespace {

class Focus : public ::testing::Test, public UiFixture {
protected:
    Object& c = canvas();
    Recorder& rec = recorder();

    // Gives an empty string when nothing has the focus, so a failed comparison prints names and no
    // null pointer is followed.
    std::string focusedName() {
        Object* o = ui->focused();
        return o ? o->name() : "";
    }
    // The script press lasts one frame. The second frame sees the key up, so the next call counts
    // as a new press even for the same key.
    void press(const char* key) {
        input->pressScriptButton(key);
        frames(2);
    }
};

TEST_F(Focus, ArrowsWalkAGridAndEnterPresses) {
    // Two rows of two, and a wide button under them.
    button(c, "A", {440, 500}, {200, 80}, rec, "say", "A");
    button(c, "B", {840, 500}, {200, 80}, rec, "say", "B");
    button(c, "C", {440, 380}, {200, 80}, rec, "say", "C");
    button(c, "D", {840, 380}, {200, 80}, rec, "say", "D");
    // Wide spans 290 to 990 and so lies under both columns. C and D are equally far to either side
    // of its centre, and the walk below expects Up to reach C.
    button(c, "Wide", {640, 200}, {700, 80}, rec, "say", "Wide");
    frame();
    EXPECT_EQ(ui->focused(), nullptr) << "nothing is focused before a key";

    press("Down");
    EXPECT_EQ(focusedName(), "A") << "the first key shows the reading order's first button";
    EXPECT_TRUE(rec.calls.empty());

    // Each step starts from the button the step before reached, so the order matters. The second
    // Right finds nothing beyond B and must leave the focus there.
    const struct { const char* key; const char* to; } walk[] = {
        {"Right", "B"}, {"Right", "B"}, {"Down", "D"}, {"Left", "C"}, {"Down", "Wide"}, {"Up", "C"},
        {"Pad DpadRight", "D"}, {"Pad DpadUp", "B"},
    };
    for (const auto& w : walk) {
        press(w.key);
        EXPECT_EQ(focusedName(), w.to) << w.key;
    }
    press("Return");
    press("Pad A");
    press("Keypad Enter");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say B", "say B", "say B"}));
}

TEST_F(Focus, AFingerHidesItAndPanelsKeepItInside) {
    button(c, "Play", {640, 500}, {300, 80}, rec, "say", "play");
    UiButton& open = button(c, "Options", {640, 380}, {300, 80}, rec, "showPanel");
    // Anchored from corner to corner with no extra size, the panel fills the canvas, and its image
    // covers the menu. Nothing here marks it modal.
    Object& panel = rect(c, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.addComponent<UiImage>();
    button(panel, "Sound", {640, 420}, {300, 80}, rec, "say", "sound");
    button(panel, "Close", {640, 300}, {300, 80}, rec, "say", "close");
    panel.setActive(false);
    // Options calls showPanel on the recorder, which needs to know its panel before Return is
    // pressed below.
    rec.panel = &panel;
    (void)open;
    frame();

    press("Down");
    press("Down");
    ASSERT_EQ(focusedName(), "Options");
    // The point is outside both menu buttons, so the tap takes the focus away without clicking
    // anything.
    tapAt(screenAt({100, 100}));
    EXPECT_EQ(ui->focused(), nullptr) << "a finger takes the focus away";
    press("Up");
    EXPECT_EQ(focusedName(), "Play") << "and the next key shows the first button again";
    press("Down");
    press("Return");
    ASSERT_TRUE(panel.activeInHierarchy());
    frame();
    EXPECT_EQ(focusedName(), "Sound") << "the button under the panel cannot keep it";
    press("Down");
    EXPECT_EQ(focusedName(), "Close");
    press("Down");
    EXPECT_EQ(focusedName(), "Close") << "nothing below, and the menu beneath is out of reach";
    press("Up");
    press("Up");
    EXPECT_EQ(focusedName(), "Sound");
    // Closing the panel hands the focus back to the button that opened it.
    panel.setActive(false);
    // The focus is handed back during a frame, not inside setActive, so one has to run before the
    // check.
    frame();
    EXPECT_EQ(focusedName(), "Options");
}

TEST_F(Focus, KeysMoveOnlyTowardsButtonsRoughlyThatWay) {
    button(c, "Back", {120, 650}, {200, 70}, rec, "say", "back");
    // Back is higher up and would come first in reading order. The mark makes the first key show
    // One instead.
    button(c, "One", {300, 450}, {160, 160}, rec, "say", "one").firstFocus = true;
    button(c, "Two", {500, 450}, {160, 160}, rec, "say", "two");
    frame();
    press("Right");
    ASSERT_EQ(focusedName(), "One");
    press("Right");
    EXPECT_EQ(focusedName(), "Two");
    press("Left");
    EXPECT_EQ(focusedName(), "One") << "the button in the row before the one up and to the left";
    // Back is 200 up but also 180 to the left of One, and still counts as up. From Two, Left had
    // to prefer One, 200 away in the same row, to Back, 380 left and 200 up.
    press("Up");
    EXPECT_EQ(focusedName(), "Back");
    press("Down");
    EXPECT_EQ(focusedName(), "One");
}

TEST_F(Focus, FromACornerWithNothingSquarelyThatWayTheNearestThatWayTakesIt) {
    button(c, "Pause", {1210, 660}, {90, 90}, rec, "say", "pause").firstFocus = true;
    button(c, "Resume", {640, 420}, {360, 80}, rec, "say", "resume");
    button(c, "Menu", {640, 220}, {360, 80}, rec, "say", "menu");
    frame();
    press("Down");
    ASSERT_EQ(focusedName(), "Pause");
    // Pause spans 1165 to 1255 across and the other two end at 820, so neither is straight below
    // it. Both are 570 to the left; Resume is 240 down and Menu 440, so Resume is nearer.
    press("Down");
    EXPECT_EQ(focusedName(), "Resume");
    press("Right");
    EXPECT_EQ(focusedName(), "Pause");
}

TEST_F(Focus, SkipsButtonsThatOptOutAndStartsOnTheMarkedOne) {
    UiButton& punch = button(c, "Punch", {1100, 150}, {150, 150}, rec, "say", "punch");
    punch.navigation = false;
    button(c, "Gear", {1200, 650}, {80, 80}, rec, "say", "gear");
    UiButton& play = button(c, "Play", {640, 300}, {300, 100}, rec, "say", "play");
    play.firstFocus = true;
    UiButton& off = button(c, "Off", {640, 150}, {300, 80}, rec, "say", "off");
    off.interactable = false;
    frame();
    press("Left");
    EXPECT_EQ(focusedName(), "Play");
    press("Down");
    EXPECT_EQ(focusedName(), "Play") << "neither the opted-out nor the disabled button takes it";
    // Punch is closer to Play on the right than Gear is, but it has opted out, so the focus goes
    // past it.
    press("Right");
    EXPECT_EQ(focusedName(), "Gear");
    press("Return");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say gear"}));
}

TEST_F(Focus, ACoverStopsTheKeysAndTheBackKeyClicksItsButton) {
    bool covered = false;
    // The blocker reads the local variable by reference, so changing the variable covers or
    // uncovers the UI without setting a new blocker.
    ui->setInputBlocker([&covered] { return covered; });
    UiButton& back = button(c, "Back", {100, 650}, {120, 80}, rec, "say", "back");
    back.key = "Back";
    frame();
    // This gives Back the focus before the cover comes down, so the Return that follows has a
    // button it could click.
    press("Down");
    covered = true;
    press("Return");
    press("Escape");
    EXPECT_TRUE(rec.calls.empty());
    covered = false;
    press("Escape");
    press("Pad B");
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say back", "say back"}));
    // Nothing has moved the focus since the first Down, so Return clicks Back again. The third
    // call shows that the focus outlived the cover.
    press("Return");
    EXPECT_EQ(rec.calls.size(), 3u);
}

}  // namespace
}  // namespace bp::test
