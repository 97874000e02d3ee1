// InputSystem: turns the devices into the named axes and buttons of Input and into
// the fingers the UI hit-tests. The app loop hands it every window event; at the
// start of each frame it writes what the devices, and scenario scripts, hold.
//
//   keyboard     WASD / arrows -> "Horizontal", "Vertical"; Shift -> "Sprint";
//                Space -> "Jump"; F -> "Fly"; Escape (or a phone's back key) ->
//                "Escape" and "Back"; every key also under its own SDL key name
//                ("P", "Return")
//   mouse        one finger (the left button); a drag that starts outside every UI
//                element -> "Mouse X" / "Mouse Y"; the wheel -> "Mouse ScrollWheel"
//   touch        one finger per SDL finger id; an unclaimed drag turns like the mouse
//   controller   left stick -> the axes; right stick -> the look axes; A "Jump",
//                B "Fly", left shoulder "Sprint", back "Escape"; back and B "Back"
//                (the menus' back key); every button also as "Pad NAME" ("Pad X",
//                "Pad RightShoulder", "Pad DpadUp")
//   "Submit"     Return, keypad Enter, Space or the pad's A: the key that goes on
//                (a briefing's continue)
//   device       the last device used and whether a pad is connected, into
//                Input::lastDevice and controllerConnected; scripts count as none
//   "Pointer"    held while any finger is down (primary mouse button or a touch)
//   scripts      setScriptAxis, holdScriptButton, pressScriptButton; "Pointer" is a
//                finger at the script pointer (the centre of the screen unless set);
//                "Pad NAME" is that pad button with all it means ("Pad B" flies too)
//   focus        the window losing the focus, being minimised, or the app going to
//                the background lets go of everything held and shows as lostFocus()
//                for one frame (a game pauses itself then)
//
// Look axes are in the units the cameras read: 1 is a full turn rate, reached by a
// drag of 20 reference pixels (the UI's 720-line space) in one frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

union SDL_Event;

namespace bp {

class Input;

// One finger on the screen, in drawable pixels with y pointing down.
struct Finger {
    std::uint64_t serial = 0;  // unique for the life of the input system
    std::int64_t id = 0;       // the SDL finger id, or kMouseFinger / kScriptFinger
    Vec2 position{0.f};
    Vec2 downPosition{0.f};
    Vec2 delta{0.f};           // moved since the last frame; 0 in the frame it went down
    bool down = false;         // still on the screen
    bool began = false;        // went down in this frame
    bool ended = false;        // lifted in this frame; gone in the next
    bool claimed = false;      // landed on a UI element, which owns its drag

    // Between frames: what the events said since the last one.
    Vec2 framePosition{0.f};
    bool downSinceFrame = false;
    bool upSinceFrame = false;
};

class InputSystem : public EngineSystem {
public:
    // Far from any id SDL hands out for a touch.
    static constexpr std::int64_t kMouseFinger = INT64_MIN;
    static constexpr std::int64_t kScriptFinger = INT64_MIN + 1;
    static constexpr int kMaxFingers = 10;

    // Axis units per reference pixel of drag, and per notch of the wheel. A drag is
    // what the finger moved in the frame; a look axis held over (a pad's right stick, a
    // script's `axis "Mouse X"`) is that much drag in each 1/60 s, so it turns the view
    // as fast at any frame rate.
    float lookSensitivity = 0.05f;
    float wheelStep = 0.1f;

    InputSystem();
    ~InputSystem() override;

    // Every window event, in the order they came.
    void handleEvent(const SDL_Event& event);
    // Starts SDL's controller support, so controllers plugged in now or later arrive
    // as events. Only with a window: headless runs and tests open no device. False,
    // with SDL's reason, when it cannot.
    bool openControllers(std::string& error);

    void beginFrame(Engine& engine) override;
    // Brings devices and scripts into the frame; runs once a frame, so a system
    // that needs the fingers before this one's turn may call it first.
    void update(Engine& engine);

    // The window lost the focus (or the app went to the background) since the last
    // frame. windowLostFocus() is what the window's events call; tests call it too.
    bool lostFocus() const { return focusLost_; }
    void windowLostFocus();

    // --- fingers, for the UI --------------------------------------------------------
    const std::vector<Finger>& fingers() const { return fingers_; }
    void claim(std::uint64_t serial);
    // Fingers fed directly, in drawable pixels (tests, tools); SDL events go through
    // the same three calls.
    void fingerDown(std::int64_t id, Vec2 position);
    void fingerMove(std::int64_t id, Vec2 position);
    void fingerUp(std::int64_t id, Vec2 position);

    // --- scenario scripts ---------------------------------------------------------------
    // Held at that value until changed.
    void setScriptAxis(std::string_view name, float value);
    // A virtual button, a key by name ("Escape", "Left") or "Pointer".
    void holdScriptButton(std::string_view name, bool held);
    // Newly pressed in the next frame, released in the one after.
    void pressScriptButton(std::string_view name);
    // Where the script's "Pointer" finger goes down, in drawable pixels.
    void setScriptPointer(Vec2 position);
    void clearScriptPointer() { scriptPointerSet_ = false; }

private:
    struct Devices;
    struct ScriptButton {
        std::string name;
        bool held = false;
        int releaseIn = 0;  // frames until a press lets go; 0 when it is a plain hold
    };
    struct ScriptAxis {
        std::string name;
        float value = 0.f;
    };

    Finger* liveFinger(std::int64_t id);
    ScriptButton& scriptButton(std::string_view name);
    bool scriptHeld(std::string_view name) const;
    void updateFingers(Input& input);
    void updateKeyboard(Input& input);
    void updateControllers(Input& input);
    void releaseEverything();

    std::unique_ptr<Devices> devices_;
    bool controllersOpened_ = false;
    std::vector<Finger> fingers_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t updatedFrame_ = ~std::uint64_t{0};
    bool declared_ = false;
    Vec2 screenSize_{1280.f, 720.f};
    float heldLookShare_ = 1.f;  // this frame's real duration in 1/60 s
    Vec2 scriptPointer_{0.f};
    bool scriptPointerSet_ = false;
    bool focusLostSinceFrame_ = false;
    bool focusLost_ = false;
    int scriptPointerReleaseIn_ = 0;
    InputDevice lastDevice_ = InputDevice::KeysAndMouse;
    float wheel_ = 0.f;
    std::vector<ScriptButton> scriptButtons_;
    std::vector<ScriptAxis> scriptAxes_;
};

}  // namespace bp
