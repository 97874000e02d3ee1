// VirtualButton: an on-screen button the movement code reads as a named input
// button (from the touch source): held while the finger that went down on it stays
// down, newly pressed in the frame it lands. Its colours tint the UiImage on the
// same object.
//   buttonName    "Sprint", "Jump", "Fly" or any other name. Default "Jump".
//   normalColor, pressedColor  tints, RGBA 0..1. Default white and 0.78 grey.
//   onDown, onUp  bindings called, each with its argument, when it is pressed and
//                 let go (or hidden while held). Default none. onDown also runs when
//                 the same name is newly pressed on a key or a controller while the
//                 button is on screen and uncovered.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class VirtualButton : public UiElement {
public:
    std::string buttonName = "Jump";
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    std::vector<Binding> onDown;
    std::vector<Binding> onUp;

    UiKind uiKind() const override { return UiKind::VirtualButton; }

    bool held() const { return held_; }
    // Its name is held on a key, a pad or by a script while the button is uncovered:
    // it shows pressed as if a finger held it (the UI system sets it).
    bool lit() const { return lit_; }
    void setLit(bool lit) { lit_ = lit; }
    const Color& tint() const { return held_ || lit_ ? pressedColor : normalColor; }
    void press();
    void release();
    // Its name was pressed on the keyboard or a controller instead: the input has
    // it already, so only the onDown bindings run (F and the FLY button do the same).
    void pressedByShortcut();
    // Whether the input should see it held this frame: a tap that went down and up
    // between two frames still counts as one frame's press. Clears that memory.
    bool takeFrameHeld();

    static void reflect(Registry& registry);

protected:
    void onDisable() override {
        release();
        latched_ = lit_ = false;
    }

private:
    bool held_ = false;
    bool latched_ = false;
    bool lit_ = false;
};

}  // namespace bp
