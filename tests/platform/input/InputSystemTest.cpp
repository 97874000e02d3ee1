/*
 * Feeds SDL events and script calls into an InputSystem and checks what game code then reads from
 * Input: axes, buttons and the device used last. The tests keep to one order: send something, run
 * a frame, then look. A button is pressed for the one frame in which it goes down, held while it
 * stays down and released for the frame in which it comes up. State carries over from frame to
 * frame, so loops over many cases let go of what they pressed before the next case starts.
 */
#include <gtest/gtest.h>

#include <functional>

#include <utility>
#include <vector>

#include "InputFixture.h"

namespace bp::test {
namespace {

// GoogleTest builds a new fixture, and with it a new engine, for each test, so held keys and stick
// positions carry over within a test but not into the next one.
struct Devices : InputFixture, ::testing::Test {};

TEST_F(Devices, KeyboardAxesAndButtons) {
    struct Case {
        const char* what;
        std::vector<SDL_Keycode> keys;
        float h, v;
    };
    // Opposite keys add up to 0, but two keys for the same direction count once: W with the up
    // arrow gives 1, not 2. Keys on different axes are not scaled down together, so right and down
    // give a full (1, -1).
    const Case cases[] = {
        {"nothing", {}, 0, 0},
        {"D", {SDLK_d}, 1, 0},
        {"A", {SDLK_a}, -1, 0},
        {"W", {SDLK_w}, 0, 1},
        {"S", {SDLK_s}, 0, -1},
        {"arrows", {SDLK_RIGHT, SDLK_DOWN}, 1, -1},
        {"left arrow", {SDLK_LEFT}, -1, 0},
        {"up arrow and A", {SDLK_UP, SDLK_a}, -1, 1},
        {"both ways cancel", {SDLK_a, SDLK_d}, 0, 0},
        {"W and up arrow are one", {SDLK_w, SDLK_UP}, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (SDL_Keycode s : k.keys) key(s, true);
        frame();
        EXPECT_FLOAT_EQ(in().axis("Horizontal"), k.h);
        EXPECT_FLOAT_EQ(in().axis("Vertical"), k.v);
        for (SDL_Keycode s : k.keys) key(s, false);
        frame();
        EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);
    }

    key(SDLK_LEFT, true);
    frame();
    EXPECT_TRUE(in().held("Left")) << "arrow keys are buttons of their own as well";
    key(SDLK_LEFT, false);

    // One key can carry several names, which is why the list holds pairs and repeats keys: Escape
    // and SDLK_AC_BACK, Android's back button in SDL, each count as "Escape" and as "Back".
    const std::pair<SDL_Keycode, const char*> buttons[] = {
        {SDLK_LSHIFT, "Sprint"}, {SDLK_RSHIFT, "Sprint"}, {SDLK_SPACE, "Jump"},
        {SDLK_f, "Fly"},         {SDLK_ESCAPE, "Escape"}, {SDLK_AC_BACK, "Escape"},
        {SDLK_ESCAPE, "Back"},   {SDLK_AC_BACK, "Back"},
    };
    for (const auto& [sym, name] : buttons) {
        SCOPED_TRACE(name);
        key(sym, true);
        frame();
        EXPECT_TRUE(in().pressed(name));
        frame();
        EXPECT_TRUE(in().held(name));
        EXPECT_FALSE(in().pressed(name));
        key(sym, false);
        frame();
        EXPECT_TRUE(in().released(name));
    }

    // A key that goes down and up between two frames is still seen for one frame.
    key(SDLK_SPACE, true);
    key(SDLK_SPACE, false);
    frame();
    EXPECT_TRUE(in().pressed("Jump"));
    frame();
    // The release that came in the same frame as the press takes effect one frame later. If it
    // were dropped instead, Jump would stay held with no further event to end it.
    EXPECT_FALSE(in().held("Jump"));

    // Keys held when the window loses the focus never send their release.
    key(SDLK_d, true);
    frame();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    input->handleEvent(lost);
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);
}

TEST_F(Devices, LosingTheFocusOrGoingToTheBackgroundShowsForOneFrame) {
    struct Case {
        const char* what;
        Uint32 type;
        // Has a meaning for SDL_WINDOWEVENT alone; the app-wide events have no such field, so
        // their rows carry 0.
        Uint8 windowEvent;
        bool lost;
    } cases[] = {
        {"focus lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, true},
        {"minimised", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
        {"focus gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {"phone: going to the background", SDL_APP_WILLENTERBACKGROUND, 0, true},
        {"phone: in the background", SDL_APP_DIDENTERBACKGROUND, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Jump goes down before the event, so that the held check below can tell a button let go
        // from one that was never pressed. Gaining the focus is the counter-case: there it must
        // stay held.
        key(SDLK_SPACE, true);
        frame();
        SDL_Event e{};
        e.type = c.type;
        e.window.event = c.windowEvent;
        input->handleEvent(e);
        EXPECT_FALSE(input->lostFocus()) << "seen from the next frame on";
        frame();
        EXPECT_EQ(input->lostFocus(), c.lost);
        EXPECT_EQ(in().held("Jump"), !c.lost) << "what was held is let go";
        frame();
        EXPECT_FALSE(input->lostFocus());
        // For the rows that lose the focus this release comes for a key already let go, and it
        // must leave nothing behind for the next row.
        key(SDLK_SPACE, false);
        frame();
    }
}

TEST_F(Devices, ControllerSticksAndButtons) {
    padAxis(SDL_CONTROLLER_AXIS_LEFTX, 1.f);
    padAxis(SDL_CONTROLLER_AXIS_LEFTY, -1.f);  // pushed forward
    padAxis(SDL_CONTROLLER_AXIS_RIGHTX, -1.f);
    padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0.1f);  // resting a little off centre
    frame();
    // Both sticks are cut to length 1. (1, 1) has length 1.414, so each part becomes 0.7071; (-1,
    // 0.1) has length 1.005, which gives 0.995 and 0.0995. SDL counts stick Y downwards, hence the
    // turned signs of Vertical and Mouse Y.
    EXPECT_NEAR(in().axis("Horizontal"), 0.7071f, 1e-3f);
    EXPECT_NEAR(in().axis("Vertical"), 0.7071f, 1e-3f) << "forward on the stick is up";
    EXPECT_NEAR(in().axis("Mouse X"), -0.995f, 1e-2f);
    EXPECT_NEAR(in().axis("Mouse Y"), -0.0995f, 1e-3f) << "the dead zone is round: a full stick keeps its small component";
    // The right stick is now at (0.1, 0.1), length 0.14, and both parts drop to 0, although Y is
    // the same 0.1 that counted a frame earlier.
    padAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.1f);
    frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse Y"), 0.f) << "inside the dead zone";
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0.f);

    const std::pair<SDL_GameControllerButton, const char*> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, "Jump"},
        {SDL_CONTROLLER_BUTTON_B, "Fly"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Sprint"},
        {SDL_CONTROLLER_BUTTON_BACK, "Escape"},
        {SDL_CONTROLLER_BUTTON_BACK, "Back"},
        {SDL_CONTROLLER_BUTTON_B, "Back"},
        {SDL_CONTROLLER_BUTTON_X, "Pad X"},
    };
    for (const auto& [b, name] : buttons) {
        SCOPED_TRACE(name);
        padButton(b, true);
        frame();
        EXPECT_TRUE(in().pressed(name));
        padButton(b, false);
        frame();
        EXPECT_TRUE(in().released(name));
    }
}

struct Scripts : InputFixture, ::testing::Test {};

TEST_F(Scripts, PressLastsOneFrame) {
    for (const char* name : {"Jump", "Sprint", "Fly", "Escape", "Left"}) {
        SCOPED_TRACE(name);
        // One call is a whole press: the first frame gives pressed and held, the second released,
        // the third nothing. No second call is needed to let go.
        input->pressScriptButton(name);
        EXPECT_FALSE(in().held(name)) << "nothing changes before the next frame";
        frame();
        EXPECT_TRUE(in().pressed(name));
        EXPECT_TRUE(in().held(name));
        frame();
        EXPECT_FALSE(in().held(name));
        EXPECT_TRUE(in().released(name));
        frame();
        EXPECT_FALSE(in().released(name));
    }
    // A script's pad button is the pad's, with every meaning the pad gives it.
    const std::pair<const char*, const char*> pad[] = {
        {"Pad A", "Jump"}, {"Pad B", "Fly"}, {"Pad B", "Back"}, {"Pad Back", "Escape"}, {"Pad LeftShoulder", "Sprint"}};
    for (const auto& [button, meaning] : pad) {
        SCOPED_TRACE(button);
        input->pressScriptButton(button);
        frame();
        EXPECT_TRUE(in().pressed(meaning));
        // The second frame lets the button go, so that pressed can show afresh when the next row
        // uses the same button, as Pad B does.
        frame();
        EXPECT_TRUE(in().released(meaning));
    }
    // A script's arrow key steers like the real one.
    input->pressScriptButton("Left");
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), -1.f);
    frame();
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0.f);
}

TEST_F(Scripts, HoldReleaseAndAxes) {
    // Unlike a press, a hold lasts over any number of frames until the call with false.
    input->holdScriptButton("Sprint", true);
    frames(5);
    EXPECT_TRUE(in().held("Sprint"));
    input->holdScriptButton("Sprint", false);
    frame();
    EXPECT_TRUE(in().released("Sprint"));

    input->setScriptAxis("Vertical", 0.75f);
    input->setScriptAxis("Mouse X", -0.5f);
    frames(3);
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.75f) << "held until changed";
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), -0.5f);
    input->setScriptAxis("Vertical", 0.f);
    frame();
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 0.f);
}

}  // namespace
}  // namespace bp::test

namespace bp::test {
namespace {

struct LastDevice : InputFixture, ::testing::Test {};

TEST_F(LastDevice, TheDeviceUsedLastIsTheOneNamedAndAPlugInCounts) {
    frame();
    EXPECT_EQ(in().lastDevice(), InputDevice::KeysAndMouse) << "a desktop until told otherwise";
    EXPECT_FALSE(in().controllerConnected());
    SDL_Event touch{};
    touch.type = SDL_FINGERDOWN;
    touch.tfinger.touchId = 1;
    touch.tfinger.fingerId = 5;
    struct Step {
        const char* what;
        std::function<void()> act;
        InputDevice expect;
    };
    // The rows build on each other and nothing is let go between them. When the mouse button goes
    // down, W is still held and the stick is still full forward, so a new event has to win over
    // what is merely held. A stick at 0.1 must not take over from the finger, or a resting pad
    // would keep claiming to be in use.
    const Step steps[] = {
        {"a finger", [&] { input->handleEvent(touch); }, InputDevice::Touch},
        {"a stick resting off centre", [&] { padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f); }, InputDevice::Touch},
        {"a pad button", [&] { padButton(SDL_CONTROLLER_BUTTON_A, true); }, InputDevice::Controller},
        {"a key", [&] { key(SDLK_w, true); }, InputDevice::KeysAndMouse},
        {"a stick pushed", [&] { padAxis(SDL_CONTROLLER_AXIS_LEFTY, -1.f); }, InputDevice::Controller},
        {"the mouse", [&] { sendMouse(*input, SDL_MOUSEBUTTONDOWN, 10, 10); }, InputDevice::KeysAndMouse},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        frame();
        EXPECT_EQ(in().lastDevice(), s.expect);
    }
    // No event that announces a new controller was sent; the pad's button and axis events alone
    // have to count as one being there.
    EXPECT_TRUE(in().controllerConnected());
}

TEST_F(LastDevice, SubmitIsReturnSpaceOrThePadsA) {
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}) {
        key(k, true);
        frame();
        EXPECT_TRUE(in().pressed("Submit")) << SDL_GetKeyName(k);
        key(k, false);
        frame();
        EXPECT_FALSE(in().held("Submit"));
    }
    padButton(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_TRUE(in().pressed("Submit"));
    padButton(SDL_CONTROLLER_BUTTON_A, false);
    frame();
    // The pad's A was let go in the frame before, so the press seen next can come from the script
    // alone.
    input->pressScriptButton("Return");
    frame();
    EXPECT_TRUE(in().pressed("Submit")) << "a script's Return";
}

}  // namespace
}  // namespace bp::test
