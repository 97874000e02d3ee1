// Joystick: the on-screen stick. A finger that goes down on it drags the knob, and
// the knob's offset from the centre, in the unit circle, becomes two input axes
// (from the touch source) for as long as that finger stays down, wherever it goes.
//   horizontalAxis, verticalAxis  the axes written. Default "Horizontal", "Vertical".
//   handleRange   knob travel as a fraction of the base's radius. Default 1.
//   deadZone      offsets shorter than this (0..1) read 0. Default 0.
//   knobSize      knob diameter as a fraction of the base's. Default 0.45.
//   baseColor, knobColor  RGBA 0..1. Default white at 0.35 and 0.8 alpha.
//   onDown, onUp  bindings called, each with its argument, when a finger takes the
//                 stick and when it lets go (or the stick is hidden). Default none.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class Joystick : public UiElement {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float handleRange = 1.f;
    float deadZone = 0.f;
    float knobSize = 0.45f;
    Color baseColor{1.f, 1.f, 1.f, 0.35f};
    Color knobColor{1.f, 1.f, 1.f, 0.8f};
    std::vector<Binding> onDown;
    std::vector<Binding> onUp;

    UiKind uiKind() const override { return UiKind::Joystick; }

    bool held() const { return held_; }
    // The axes' values, each in -1..1 (y up).
    Vec2 value() const { return value_; }
    // Where the knob is drawn: under the finger while held, else where the keys, a
    // pad's stick or a script push the same axes (the UI system sets that echo), so
    // a keyboard player sees what the stick does. The echo never feeds the axes.
    Vec2 knob() const { return held_ ? value_ : echo_; }
    void setEcho(Vec2 axes) { echo_ = axes; }

    void press();
    // `offset`: the finger from the base's centre in base radii (y up).
    void drag(Vec2 offset);
    void release();

    static void reflect(Registry& registry);

protected:
    void onDisable() override {
        release();
        echo_ = Vec2(0.f);
    }

private:
    bool held_ = false;
    Vec2 value_{0.f};
    Vec2 echo_{0.f};
};

}  // namespace bp
