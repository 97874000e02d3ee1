// UiButton: a tappable element; a finger that goes down on it and comes up still
// inside it clicks it, which calls its bindings in order, each with its own
// argument. Its colours tint the UiImage on the same object.
//   interactable      clicks only when true; a disabled button still stops taps
//                     from reaching what lies beneath it. Default true.
//   normalColor, pressedColor, disabledColor
//                     tints, RGBA 0..1. Default white, 0.78 grey, 0.78 grey at half alpha.
//   onClick           bindings [{"target", "operation", "arg"}]. Default none.
//   key               a key that clicks it, by its SDL name ("P", "Escape",
//                     "Return"). Default "" (none).
//   moreKeys          other keys that click it as `key` does (a briefing goes on
//                     with Return and goes away with the back key). Default none.
//   controllerButton  a controller button that clicks it: "A", "B", "X", "Y",
//                     "Back", "Start", "LeftShoulder", "RightShoulder", "LeftStick",
//                     "RightStick", "DpadUp", "DpadDown", "DpadLeft", "DpadRight".
//                     Default "" (none).
//   navigation        the keyboard and pad focus can land on it (menus and panels);
//                     play controls that act on their own keys set it false. Default true.
//   firstFocus        where the focus starts when the button's screen comes up;
//                     without one, the first button in reading order. Default false.
// A shortcut clicks the button only when a tap at its centre would: a panel over
// it blocks its key too. `key` may also be "Back", the back key: Escape, a phone's
// back key, the pad's B or Back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class UiButton : public UiElement {
public:
    bool interactable = true;
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<Binding> onClick;
    std::string key;
    std::vector<std::string> moreKeys;
    std::string controllerButton;
    bool navigation = true;
    bool firstFocus = false;

    UiKind uiKind() const override { return UiKind::Button; }

    // Calls the bindings, when the button is active, enabled and interactable.
    void click();
    void setInteractable(bool value) { interactable = value; }
    bool canClick() const { return isActiveAndEnabled() && interactable; }

    // Held down by a finger that is over it (the UI system sets it).
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed) { pressed_ = pressed; }
    // Its key or pad button is held while a tap would reach it: it shows pressed, so
    // a keyboard player sees which on-screen button the key is (the UI system sets it).
    bool lit() const { return lit_; }
    void setLit(bool lit) { lit_ = lit; }
    const Color& tint() const;
    // The input name of controllerButton ("Pad X"), or "" for none.
    std::string_view controllerInputName();
    // Calls `visit(name)` for `key` and each of moreKeys that is set.
    template <class Visit>
    void forEachKey(Visit&& visit) const {
        if (!key.empty()) visit(std::string_view(key));
        for (const std::string& k : moreKeys)
            if (!k.empty()) visit(std::string_view(k));
    }

    static void reflect(Registry& registry);

protected:
    void onDisable() override { pressed_ = lit_ = false; }

private:
    bool pressed_ = false;
    bool lit_ = false;
    std::string padSource_;
    std::string padInput_;
};

}  // namespace bp
