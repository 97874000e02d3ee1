// Input: the named axes and buttons the game reads ("Horizontal", "Vertical",
// "Mouse X", "Mouse Y", "Mouse ScrollWheel"; "Sprint", "Jump", "Fly", keys such as
// "Escape"), whatever device or script feeds them. Each source (keyboard, touch
// joystick, game controller, a scenario script) writes its own values; an axis
// reads as the source value of largest size, a button is held while any source
// holds it. Edges (pressed, released) are taken once per frame in beginFrame.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bp {

enum class InputSource { Keyboard, Pointer, Touch, Controller, Script, Count };

// What the player last used, so help texts can name the controls in their hands.
enum class InputDevice { KeysAndMouse, Touch, Controller };

class Input {
public:
    // Room for the game's own names, every key a UI shortcut names and the keys a
    // player happens to touch; past it a new name is dropped (the game's names are
    // declared first by the input system, so they always have their slot).
    static constexpr int kMaxNames = 128;

    float axis(std::string_view name) const;
    bool held(std::string_view button) const;
    bool pressed(std::string_view button) const;   // newly held this frame
    bool released(std::string_view button) const;  // let go this frame

    void setAxis(InputSource source, std::string_view name, float value);
    void setButton(InputSource source, std::string_view name, bool held);
    void clearSource(InputSource source);

    // What one source says, whatever the others do.
    float sourceAxis(InputSource source, std::string_view name) const;
    bool sourceHeld(InputSource source, std::string_view button) const;
    // Held by some source now but not in the last frame: inside a system's
    // beginFrame, before this frame's edges are taken, this is the press that
    // pressed() is about to report (UI shortcuts act on it in the same frame).
    bool arrivingPress(std::string_view button) const;
    // Makes room for a name now, so a table filled later cannot drop it.
    void declare(std::string_view name) { findOrAdd(name); }

    // Device tilt in g (x right, y up, z out of the screen); absent on most desktops.
    bool hasAccelerometer() const { return hasAccelerometer_; }
    Vec3 acceleration() const { return acceleration_; }
    void setAcceleration(const Vec3& g) { hasAccelerometer_ = true; acceleration_ = g; }

    // The device the player used last: a key, the mouse, a finger on a touch screen,
    // or a pad (a pad plugged in counts as used: it is the one about to be picked up).
    // Keys and mouse until anything else is seen. The input system keeps it.
    InputDevice lastDevice() const { return lastDevice_; }
    void setLastDevice(InputDevice device) { lastDevice_ = device; }
    bool controllerConnected() const { return controllerConnected_; }
    void setControllerConnected(bool connected) { controllerConnected_ = connected; }

    // While captured (a modal panel is up) the game's reads (axis, held, pressed,
    // released) see nothing; the per-source reads and arrivingPress still see the
    // devices, so the panel's own shortcuts work. Edges keep being taken, so a key
    // held across the panel is not pressed again when it closes.
    void setCaptured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }

    // One press, one taker: whatever answered this press of `button` (a panel's
    // back button, an advertisement's close) takes it, and the game's reads see the
    // button as not held, not pressed and not released until it is let go; the next
    // press is seen again. The per-source reads and arrivingPress still see the
    // devices. May be called in a system's beginFrame (before the press is an edge)
    // or later in the frame.
    void consume(std::string_view button);
    bool consumed(std::string_view button) const;

    // Start of a frame: held states become this frame's, edges are computed.
    void beginFrame();

private:
    struct Entry {
        std::string name;
        std::array<float, static_cast<int>(InputSource::Count)> axis{};
        std::array<bool, static_cast<int>(InputSource::Count)> button{};
        bool heldNow = false;
        bool heldBefore = false;
        bool consumed = false;
        bool takenThisFrame = false;  // consumed since the last beginFrame
    };
    // The entry the game's reads see: none while captured or while its press is taken.
    const Entry* readable(std::string_view name) const;
    const Entry* find(std::string_view name) const;
    Entry* findOrAdd(std::string_view name);

    std::array<Entry, kMaxNames> entries_{};
    int count_ = 0;
    bool hasAccelerometer_ = false;
    bool captured_ = false;
    bool controllerConnected_ = false;
    InputDevice lastDevice_ = InputDevice::KeysAndMouse;
    Vec3 acceleration_{0.f};
};

}  // namespace bp
