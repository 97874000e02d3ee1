// Fingers from the devices and from scripts reach the on-screen buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/input/InputFixture.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/VirtualButton.h"

namespace bp::test {
namespace {

// Window coordinates here run y down, while the canvas places elements y up. The centre, (640,
// 360) on a 1280x720 screen, is the same point in both.
struct DeviceFingers : UiFixture, ::testing::Test {
    void mouse(Uint32 type, int x, int y) { sendMouse(*input, type, x, y); }
};
struct ScriptFingers : UiFixture, ::testing::Test {};

TEST_F(DeviceFingers, MouseIsOneFingerAndTheWheelScrolls) {
    Recorder& rec = recorder();
    Object& c = canvas();
    button(c, "Ok", {640, 360}, {200, 100}, rec, "hit");
    mouse(SDL_MOUSEMOTION, 100, 100);
    frame();
    EXPECT_FALSE(in().held("Pointer")) << "moving the mouse is no touch";
    mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    frame();
    EXPECT_TRUE(in().pressed("Pointer"));
    mouse(SDL_MOUSEBUTTONUP, 640, 360);
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));

    // A drag outside the UI turns the look axes while the button is down.
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    frame();
    // The press gets a frame of its own first, so this motion is a drag of an already held finger.
    // It goes 20 pixels right and 10 up: window y falls from 100 to 90, and the axis has to flip
    // that to come out positive.
    mouse(SDL_MOUSEMOTION, 120, 90);
    frame();
    EXPECT_GT(in().axis("Mouse X"), 0.f);
    EXPECT_GT(in().axis("Mouse Y"), 0.f) << "dragging up is positive";
    mouse(SDL_MOUSEBUTTONUP, 120, 90);
    frame();

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    input->handleEvent(wheel);
    frame();
    EXPECT_NEAR(in().axis("Mouse ScrollWheel"), 2.f * input->wheelStep, 1e-6f);
    // No wheel event arrives before this frame, so the axis must fall back to zero by itself. If
    // it kept its value, one notch would go on scrolling.
    frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse ScrollWheel"), 0.f) << "a notch scrolls one frame";
}

TEST_F(DeviceFingers, TouchEventsAreFingersInScreenFractions) {
    Recorder& rec = recorder();
    Object& c = canvas();
    button(c, "Ok", {640, 360}, {200, 100}, rec, "hit");
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 42;
    // Touch positions are fractions of the screen, so 0.5 of 1280x720 gives the pixel (640, 360)
    // expected below.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    input->handleEvent(e);
    frame();
    ASSERT_EQ(input->fingers().size(), 1u);
    EXPECT_EQ(input->fingers()[0].position, Vec2(640.f, 360.f));
    e.type = SDL_FINGERUP;
    input->handleEvent(e);
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit"}));
    // The release needs a frame in which the button can still see the finger and click. The list
    // is therefore checked one frame later.
    frame();
    EXPECT_TRUE(input->fingers().empty());
}

TEST_F(ScriptFingers, PointerIsAFingerOnTheScreen) {
    Recorder& rec = recorder();
    Object& c = canvas();
    button(c, "Centre", {640, 360}, {100, 100}, rec, "say", "centre");
    button(c, "Corner", {100, 100}, {100, 100}, rec, "say", "corner");
    // A script press lasts a single frame: pressed in the first, no longer held in the second.
    // That release completes the click without any call to let go. Centre spans 590 to 690 across,
    // so the default pointer position hits it and misses Corner.
    input->pressScriptButton("Pointer");
    frame();
    EXPECT_TRUE(in().pressed("Pointer"));
    frame();
    EXPECT_FALSE(in().held("Pointer"));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say centre"})) << "the script pointer starts at the centre";

    // The pointer moves before the button goes down, so the whole touch belongs to Corner. Held
    // for three frames it must still add a single call, and "say centre" stays in the list because
    // nothing clears it.
    input->setScriptPointer(screenAt({100, 100}));
    input->holdScriptButton("Pointer", true);
    frames(3);
    EXPECT_TRUE(in().held("Pointer"));
    input->holdScriptButton("Pointer", false);
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say centre", "say corner"}));
}

// A HUD as the game's: a stick, a key-and-pad button and a virtual button.
struct DeviceEcho : UiFixture, ::testing::Test {
    // Members are initialised in the order they are declared, and the later ones use the earlier:
    // the stick needs the canvas, and the punch button needs both canvas and recorder. Reordering
    // them would use a reference before it is bound.
    Recorder& rec = recorder();
    Object& c = canvas();
    Joystick& stick = box(c, "Stick", {200, 200}, {200, 200}).addComponent<Joystick>();
    // The lambda runs at once while the fixture is built, so the key, pad button and colours are
    // set before a test runs its first frame.
    UiButton& punch = [this]() -> UiButton& {
        UiButton& b = button(c, "Punch", {1150, 150}, {120, 120}, rec, "hit");
        b.key = "E";
        b.controllerButton = "X";
        // The two colours must differ, because the tests tell a lit button from an unlit one by
        // comparing its tint with the pressed colour.
        b.normalColor = Color(1.f);
        b.pressedColor = Color(0.5f, 0.5f, 0.5f, 1.f);
        return b;
    }();
    // No key is assigned here. F, pad B and a script reach this button through the name "Fly"
    // alone.
    VirtualButton& fly = [this]() -> VirtualButton& {
        Object& o = box(c, "Fly", {1150, 400}, {120, 120});
        o.addComponent<UiImage>();
        auto& v = o.addComponent<VirtualButton>();
        v.buttonName = "Fly";
        return v;
    }();
    void key(SDL_Keycode k, bool down) { sendKey(*input, k, down); }
    void pad(SDL_GameControllerButton b, bool down) { sendPadButton(*input, b, down); }
};

TEST_F(DeviceEcho, HeldKeysAndPadButtonsLightTheirOnScreenButtons) {
    // One input to hold and which of the two buttons it should light. The callable takes true for
    // down and false for up, so keys, pad buttons and script buttons run through the same loop.
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
        bool punchLit, flyLit;
    };
    const Case cases[] = {
        {"E", [&](bool d) { key(SDLK_e, d); }, true, false},
        {"pad X", [&](bool d) { pad(SDL_CONTROLLER_BUTTON_X, d); }, true, false},
        {"F", [&](bool d) { key(SDLK_f, d); }, false, true},
        {"pad B", [&](bool d) { pad(SDL_CONTROLLER_BUTTON_B, d); }, false, true},
        {"a script's Fly", [&](bool d) { input->holdScriptButton("Fly", d); }, false, true},
        {"an unrelated key", [&](bool d) { key(SDLK_z, d); }, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.hold(true);
        frame();
        EXPECT_EQ(punch.lit(), k.punchLit);
        EXPECT_EQ(fly.lit(), k.flyLit);
        EXPECT_EQ(punch.tint() == punch.pressedColor, k.punchLit) << "drawn pressed while lit";
        EXPECT_EQ(fly.tint() == fly.pressedColor, k.flyLit);
        EXPECT_FALSE(fly.held()) << "lit is only a look: no finger holds it";
        frame();
        EXPECT_EQ(punch.lit(), k.punchLit) << "lit for as long as it is held";
        // Each case lets go and runs a frame before the next begins, so a light left on by one
        // input cannot pass for the work of another.
        k.hold(false);
        frame();
        EXPECT_FALSE(punch.lit());
        EXPECT_FALSE(fly.lit());
    }
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"hit", "hit"})) << "E and pad X each clicked once";

    // Beneath a modal panel the keys reach nothing there, and nothing lights.
    Object& panel = box(c, "Panel", {640, 360}, {200, 100});
    // The panel spans 540 to 740 across and both buttons start at 1090, so it covers neither. What
    // silences them is the modal flag, not overlap.
    panel.getComponent<UiRect>()->modal = true;
    key(SDLK_e, true);
    key(SDLK_f, true);
    frame();
    EXPECT_FALSE(punch.lit());
    EXPECT_FALSE(fly.lit());
    // The keys went down while the panel was up and are not pressed again. The buttons must light
    // from the held state, not from the moment of pressing.
    panel.setActive(false);
    frame();
    EXPECT_TRUE(punch.lit()) << "still held when the panel goes";
    EXPECT_TRUE(fly.lit());
    punch.object().setActive(false);
    frame();
    punch.object().setActive(true);
    // E is still down, so this is checked right after the button returns, before another frame
    // runs.
    EXPECT_FALSE(punch.lit()) << "a hidden button comes back unlit";
}

TEST_F(DeviceEcho, TheKnobFollowsTheKeysAndThePadStickButNeverFeedsTheAxes) {
    key(SDLK_d, true);
    frame();
    EXPECT_EQ(stick.knob(), Vec2(1.f, 0.f));
    EXPECT_EQ(stick.value(), Vec2(0.f)) << "the stick's own axes stay untouched";
    EXPECT_FLOAT_EQ(in().sourceAxis(InputSource::Touch, "Horizontal"), 0.f);
    key(SDLK_UP, true);
    frame();
    // Right and up together would be (1, 1), longer than the stick's reach. Scaled to length one,
    // each part is 1 / sqrt(2), about 0.7071.
    EXPECT_NEAR(stick.knob().x, 0.7071f, 1e-3f) << "a diagonal stays on the rim";
    EXPECT_NEAR(stick.knob().y, 0.7071f, 1e-3f);
    key(SDLK_d, false);
    key(SDLK_UP, false);
    frame();
    EXPECT_EQ(stick.knob(), Vec2(0.f));

    sendPadAxis(*input, SDL_CONTROLLER_AXIS_LEFTX, -1.f);
    frame();
    EXPECT_NEAR(stick.knob().x, -1.f, 1e-3f);
    EXPECT_NEAR(stick.knob().y, 0.f, 1e-3f);

    // A finger on the stick wins over the pad while it holds it.
    input->fingerDown(1, screenAt({200, 300}));
    // The finger is 100 above the stick's centre at (200, 200), which is half its height of 200
    // and so full deflection up. The pad still reports full left, so an x near zero shows that the
    // two are not mixed.
    frame();
    EXPECT_NEAR(stick.knob().y, 1.f, 1e-3f);
    EXPECT_NEAR(stick.knob().x, 0.f, 1e-3f);
    input->fingerUp(1, screenAt({200, 300}));
    frame();
    EXPECT_NEAR(stick.knob().x, -1.f, 1e-3f) << "back to the pad once the finger lifts";

    // Covered by a modal panel it rests.
    Object& panel = box(c, "Panel", {640, 360}, {100, 100});
    panel.getComponent<UiRect>()->modal = true;
    // The pad is still pushed fully left and the panel lies well away from the stick, so only the
    // modal flag can bring the knob to rest.
    frame();
    EXPECT_EQ(stick.knob(), Vec2(0.f));
}

}  // namespace
}  // namespace bp::test
