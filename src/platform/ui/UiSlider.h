// UiSlider: a horizontal slider; a finger on it sets the value from where it is
// along the track and drags it. The value always stays inside the range.
//   minValue, maxValue  the range. Default 0 and 1.
//   value               the current value, clamped into the range (also when a
//                       script writes it: it is clamped at the next frame). Default 0.
//   wholeNumbers        rounds the value to whole numbers. Default false.
//   interactable        takes fingers only when true. Default true.
//   onValueChanged      bindings called with the new value whenever a finger or
//                       setValue changes it. Default none.
//   trackColor, fillColor, handleColor  RGBA 0..1. Default dark grey, white, white.
//   showHandle          draws the knob. False makes a plain bar filled to the value over
//                       the element's whole height (a health bar); with interactable
//                       false nothing about it invites a drag. Default true.
#pragma once

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class UiSlider : public UiElement {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    float value = 0.f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;
    Color trackColor{0.25f, 0.25f, 0.25f, 1.f};
    Color fillColor{1.f, 1.f, 1.f, 1.f};
    Color handleColor{1.f, 1.f, 1.f, 1.f};
    bool showHandle = true;

    UiKind uiKind() const override { return UiKind::Slider; }

    // Clamps (and rounds) the value; calls onValueChanged when it changed.
    void setValue(float v);
    // The value `v` becomes inside this slider's range.
    float constrain(float v) const;
    // Where the value stands along the track, 0..1.
    float fraction() const;
    void setFraction(float t) { setValue(minValue + (maxValue - minValue) * t); }
    // Brings a value written from outside back into the range, without notifying.
    void keepInRange() { value = constrain(value); }

    static void reflect(Registry& registry);
};

}  // namespace bp
