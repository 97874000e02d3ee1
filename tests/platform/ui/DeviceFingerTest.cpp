// Fingers from the devices and from scripts reach the on-screen buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/input/InputFixture.h"

namespace bp::test {
namespace {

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
    frame();
    EXPECT_TRUE(input->fingers().empty());
}

TEST_F(ScriptFingers, PointerIsAFingerOnTheScreen) {
    Recorder& rec = recorder();
    Object& c = canvas();
    button(c, "Centre", {640, 360}, {100, 100}, rec, "say", "centre");
    button(c, "Corner", {100, 100}, {100, 100}, rec, "say", "corner");
    input->pressScriptButton("Pointer");
    frame();
    EXPECT_TRUE(in().pressed("Pointer"));
    frame();
    EXPECT_FALSE(in().held("Pointer"));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say centre"})) << "the script pointer starts at the centre";

    input->setScriptPointer(screenAt({100, 100}));
    input->holdScriptButton("Pointer", true);
    frames(3);
    EXPECT_TRUE(in().held("Pointer"));
    input->holdScriptButton("Pointer", false);
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"say centre", "say corner"}));
}

}  // namespace
}  // namespace bp::test
