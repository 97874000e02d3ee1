/*
 * Drives buttons from a scene file, a slider, a joystick, a virtual button and a look area, and
 * checks the calls and input values that come out. Points are given in the canvas's reference
 * pixels and turned into screen points by `screenAt`. Finger events wait for the next `frame()`,
 * after which `in()` answers for that frame: `pressed` and `released` hold for one frame, `held`
 * for as long as the press lasts. Fingers are told apart by their number, so a test must use the
 * same one from down to up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Joystick.h"
#include "platform/ui/LookArea.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "platform/ui/VirtualButton.h"
#include "UiFixture.h"

namespace bp::test {
namespace {

struct Controls : UiFixture, ::testing::Test {};

TEST_F(Controls, ButtonFromASceneFilePassesEachBindingItsArgument) {
    std::string error;
    // An assertion that ends the test, because the lines below dereference objects looked up by
    // name in the loaded scene.
    ASSERT_TRUE(engine->loadSceneNow("Menu", error)) << error;
    frame();
    Recorder& rec = *scene().find("Recorder")->getComponent<Recorder>();
    // One entry per binding, in the order they run. Floats are recorded with six decimals, so 0.5
    // reads "0.500000".
    const std::vector<std::string> expected{"level 3", "say go", "toggle false", "volume 0.500000", "hit"};

    tapAt(screenAt({200, 200}));
    EXPECT_EQ(rec.calls, expected) << "a finger on the label clicks the button under it";
    rec.calls.clear();
    ASSERT_TRUE(ui->tap(*scene().find("Level3"), error)) << error;
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(scene().find("Label")->getComponent<UiText>()->text, "Level 3");
}

TEST_F(Controls, ACanvasKeptAcrossASceneLoadKeepsWorking) {
    Object& overlay = canvas("Overlay", 10);
    // Placed on the overlay itself, so it survives the load along with the button whose binding
    // refers to it.
    Recorder& rec = overlay.addComponent<Recorder>();
    button(overlay, "Skip", {1200, 680}, {100, 60}, rec, "hit");
    scene().keepAcrossLoads(overlay);
    std::string error;
    ASSERT_TRUE(engine->loadSceneNow("Menu", error)) << error;
    frame();
    tapAt(screenAt({1200, 680}));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));
    // The new scene's canvas is there too, beneath the overlay.
    Recorder& menu = *scene().find("Recorder")->getComponent<Recorder>();
    tapAt(screenAt({200, 200}));
    // The menu button's five bindings, as in the test above. The tap at (200, 200) is outside
    // Skip, so the overlay's canvas lets it through.
    EXPECT_EQ(menu.calls.size(), 5u);
}

TEST_F(Controls, SliderValueStaysInItsRange) {
    Object& c = canvas();
    Recorder& rec = recorder();
    Object& o = box(c, "Slider", {640, 360}, {400, 40});
    auto& s = o.addComponent<UiSlider>();
    s.onValueChanged.push_back(Binding{Ref<Object>(&rec.object()), "", "volume", {}});
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides plain clamping: 2.6 rounds to 3; limits given as 10 and 0 work as 0 to 10; NaN falls
    // to the lower limit. Between 0.2 and 0.8 there is no whole number, so 0.5 stays as it is
    // instead of being rounded and clamped to an end.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 7.f, 1.f},      {0, 1, false, -3.f, 0.f},
        {-5, 5, true, 2.6f, 3.f},    {-5, 5, true, 99.f, 5.f},     {10, 0, false, 12.f, 10.f},
        {10, 0, false, -1.f, 0.f},   {0, 1, false, nan, 0.f},      {0.2f, 0.8f, true, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.min << ".." << k.max << (k.whole ? " whole" : "") << " set " << k.set);
        s.minValue = k.min;
        s.maxValue = k.max;
        s.wholeNumbers = k.whole;
        // A start value that no case expects, so a `setValue` that did nothing would show up.
        s.value = 0.123f;
        s.setValue(k.set);
        EXPECT_FLOAT_EQ(s.value, k.expect);
    }

    // A value written from outside (a script's `set`) is back in range by the next frame.
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = false;
    // Written straight to the field, past `setValue`, so nothing limits it until the frame runs.
    s.value = 42.f;
    frame();
    EXPECT_FLOAT_EQ(s.value, 10.f);

    // A finger sets it from where it is along the track and drags it, past the end too;
    // each change reaches the binding with the new value.
    rec.calls.clear();
    // The track runs from x 440 to 840: (540 - 440) / 400 is 0.25, which in the range 0 to 10
    // gives 2.5.
    input->fingerDown(1, screenAt({540, 360}));  // a quarter along the 400-pixel track
    frame();
    EXPECT_NEAR(s.value, 2.5f, 1e-4f);
    // Far off the slider in both directions. The finger keeps its hold on the slider, and the
    // position is limited to the end of the track.
    input->fingerMove(1, screenAt({2000, 100}));
    frame();
    EXPECT_FLOAT_EQ(s.value, 10.f);
    input->fingerUp(1, screenAt({2000, 100}));
    frame();
    // One entry for the landing and one for the drag; letting go at an unchanged value adds none.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"volume 2.500000", "volume 10.000000"}));

    s.interactable = false;
    // The left end of the track, which would set 0 if the slider listened.
    tapAt(screenAt({440, 360}));
    EXPECT_FLOAT_EQ(s.value, 10.f) << "a non-interactable slider ignores fingers";
}

struct Sticks : UiFixture, ::testing::Test {
    // Must stay above `stick` and `jump`: members are initialised in the order they are declared,
    // and both initialisers put their object on this canvas.
    Object& c = canvas();
    // Bottom left: a stick of radius 100 centred at (200, 200) reference pixels.
    Joystick& stick = [this]() -> Joystick& {
        Object& o = box(c, "Stick", {200, 200}, {200, 200});
        return o.addComponent<Joystick>();
    }();
    VirtualButton& jump = [this]() -> VirtualButton& {
        Object& o = box(c, "JumpButton", {1150, 150}, {120, 120});
        o.addComponent<UiImage>().sprite = UiSprite::Circle;
        auto& v = o.addComponent<VirtualButton>();
        // The name under which `in()` reports this button, and which a key of the same name
        // shares.
        v.buttonName = "Jump";
        return v;
    }();
};

TEST_F(Sticks, JoystickAndAButtonWithTwoFingersAtOnce) {
    input->fingerDown(1, screenAt({200, 200}));
    frame();
    EXPECT_TRUE(stick.held());
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);

    // Drag the stick half way right and fully up (clamped to the unit circle).
    input->fingerMove(1, screenAt({250, 400}));
    frame();
    // The finger is (50, 200) from the centre, about 206 long against a radius of 100. Unclamped
    // that would be (0.5, 2); brought back to length 1 it is about (0.24, 0.97).
    const Vec2 expected = glm::normalize(Vec2(50.f, 200.f));
    EXPECT_NEAR(in().axis("Horizontal"), expected.x, 1e-4f);
    EXPECT_NEAR(in().axis("Vertical"), expected.y, 1e-4f);
    EXPECT_FALSE(in().held("Jump"));

    // A second finger presses jump while the first keeps steering.
    input->fingerDown(2, screenAt({1150, 150}));
    frame();
    EXPECT_TRUE(in().pressed("Jump"));
    EXPECT_TRUE(in().held("Jump"));
    EXPECT_NEAR(in().axis("Vertical"), expected.y, 1e-4f);
    frame();
    EXPECT_FALSE(in().pressed("Jump")) << "newly pressed only in the frame it landed";
    EXPECT_TRUE(in().held("Jump"));

    // Lifting the second finger ends its own press and leaves the stick where the first one holds
    // it.
    input->fingerUp(2, screenAt({1150, 150}));
    frame();
    EXPECT_TRUE(in().released("Jump"));
    EXPECT_NEAR(in().axis("Horizontal"), expected.x, 1e-4f);

    input->fingerUp(1, screenAt({250, 400}));
    frame();
    EXPECT_FALSE(stick.held());
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.f);
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0.f) << "a claimed finger turns no camera";
}

TEST_F(Sticks, ScriptTapOnAVirtualButtonIsOneFramesPress) {
    std::string error;
    ASSERT_TRUE(ui->tap(jump.object(), error)) << error;
    // Unlike a click on a plain button, the press shows up in the input with the next frame and is
    // gone in the one after.
    frame();
    EXPECT_TRUE(in().pressed("Jump"));
    frame();
    EXPECT_FALSE(in().held("Jump"));
    jump.object().setActive(false);
    EXPECT_FALSE(ui->tap(jump.object(), error));
    EXPECT_NE(error.find("not active"), std::string::npos) << error;
}

TEST_F(Sticks, AKeyOfTheSameNameRunsTheOnScreenButtonsBindingsOnce) {
    Recorder& rec = recorder();
    jump.onDown.push_back(Binding{Ref<Object>(&rec.object()), "", "hit", {}});
    input->holdScriptButton("Jump", true);  // as the space bar would
    frame();
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"})) << "once per press, not per frame held";
    EXPECT_FALSE(jump.held()) << "the on-screen button itself is not pressed";
    // Let go first, so that the hold below counts as a new press. Without it the count would stay
    // at one even if the cover did not block the key.
    input->holdScriptButton("Jump", false);
    frame();

    // Covered by a panel, the key leaves it alone, as a finger would.
    Object& cover = box(c, "Cover", {1150, 150}, {300, 300});
    cover.addComponent<UiImage>();
    input->holdScriptButton("Jump", true);
    frame();
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(Sticks, QuickTapStillPressesAndHidingLetsGo) {
    input->fingerDown(3, screenAt({1150, 150}));
    input->fingerUp(3, screenAt({1150, 150}));
    frame();
    EXPECT_TRUE(in().pressed("Jump")) << "down and up between two frames is one frame's press";
    frame();
    EXPECT_FALSE(in().held("Jump"));

    // The stick is hidden under a finger (the briefing hides the controls): it lets go.
    input->fingerDown(1, screenAt({300, 200}));
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 1.f);
    stick.object().setActive(false);
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);
    stick.object().setActive(true);
    // The same finger, never lifted, moves on once the stick is visible again. Holding the stick
    // takes a new landing.
    input->fingerMove(1, screenAt({320, 200}));
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f) << "a finger that lost its stick does not take it back";
    input->fingerUp(1, screenAt({320, 200}));
    frame();
}

TEST_F(Sticks, DeadZoneAndRange) {
    stick.deadZone = 0.2f;
    // The knob now travels 100 * 0.5 = 50 pixels. A finger 5 pixels out gives 5 / 50 = 0.1, below
    // the dead zone of 0.2.
    stick.handleRange = 0.5f;
    input->fingerDown(1, screenAt({205, 200}));  // 0.1 of the knob's travel
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f) << "inside the dead zone";
    input->fingerMove(1, screenAt({225, 200}));
    frame();
    // 25 / 50 = 0.5 is passed on as it is. Past the dead zone the value is not stretched again,
    // which would give (0.5 - 0.2) / 0.8 = 0.375.
    EXPECT_NEAR(in().axis("Horizontal"), 0.5f, 1e-4f) << "a quarter radius is half way when the knob travels half";
    input->fingerUp(1, screenAt({225, 200}));
    frame();
}

TEST_F(Sticks, LookAreaDragsTurnIntoLookAxesAndFreeDragsToo) {
    Object& area = rect(c, "Look", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& look = area.addComponent<LookArea>();
    area.transform().setLocalPosition(Vec3(0.f));
    // Under the jump button in drawing order would hide the button: keep the button on top.
    jump.object().setParent(nullptr);
    jump.object().setParent(&c);

    input->fingerDown(1, screenAt({900, 400}));
    frame();
    EXPECT_TRUE(look.held());
    input->fingerMove(1, screenAt({920, 410}));
    frame();
    EXPECT_NEAR(in().axis("Mouse X"), 20.f * look.sensitivity, 1e-4f);
    EXPECT_NEAR(in().axis("Mouse Y"), 10.f * look.sensitivity, 1e-4f) << "up is positive";
    // No move since the last frame. The axis is the change within one frame, not the distance from
    // where the finger landed.
    frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0.f) << "a finger held still turns nothing";
    input->fingerUp(1, screenAt({920, 410}));
    frame();

    // The jump button on top of the area still takes its finger.
    input->fingerDown(2, screenAt({1150, 150}));
    frame();
    EXPECT_TRUE(in().pressed("Jump"));
    EXPECT_FALSE(look.held());
    input->fingerUp(2, screenAt({1150, 150}));
    frame();

    // Outside every element a drag turns the camera through the pointer.
    area.setActive(false);
    input->fingerDown(4, screenAt({900, 400}));
    frame();
    EXPECT_TRUE(in().held("Pointer"));
    input->fingerMove(4, screenAt({910, 400}));
    frame();
    // This drag is scaled by the input's own `lookSensitivity`, not by the look area's
    // `sensitivity`.
    EXPECT_NEAR(in().axis("Mouse X"), 10.f * input->lookSensitivity, 1e-4f);
    input->fingerUp(4, screenAt({910, 400}));
    frame();
    frame();
    EXPECT_FALSE(in().held("Pointer"));
}

}  // namespace
}  // namespace bp::test
