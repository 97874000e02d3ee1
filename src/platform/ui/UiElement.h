// UiElement: the base of the UI components, so the UI system can tell what an
// object carries with one look at each of its components. No fields of its own.
#pragma once

#include "platform/core/Component.h"

namespace bp {

enum class UiKind { Canvas, Rect, Text, Image, Button, Slider, Joystick, LookArea, VirtualButton };

class UiElement : public Component {
public:
    virtual UiKind uiKind() const = 0;
    // Takes a finger that lands on it (buttons, sliders, sticks, look areas).
    bool interactive() const {
        const UiKind k = uiKind();
        return k == UiKind::Button || k == UiKind::Slider || k == UiKind::Joystick || k == UiKind::LookArea ||
               k == UiKind::VirtualButton;
    }
};

}  // namespace bp
