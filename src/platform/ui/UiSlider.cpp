/*
 * Keeps a slider's value inside its range and converts it to a place on the track. A finger
 * reaches setValue through setFraction, and constrain is the one rule that setValue, fraction and
 * keepInRange share; of these only setValue calls the bindings.
 */
#include "platform/ui/UiSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace bp {

float UiSlider::constrain(float v) const {
    // A range written backwards still means the span between the two ends.
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    // std::clamp would let NaN through, since every ordered comparison with it is false.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // With no whole number inside the range the value stays unrounded rather than leave it.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi)) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
    return v;
}

float UiSlider::fraction() const {
    // The sign is kept, so a range from 10 down to 0 puts the value 2.5 at 0.75 of the track.
    const float span = maxValue - minValue;
    return span == 0.f ? 0.f : std::clamp((constrain(value) - minValue) / span, 0.f, 1.f);
}

void UiSlider::setValue(float v) {
    v = constrain(v);
    if (v == value) return;
    // Stored before the bindings run, so one that sets the same value again returns at the check
    // above instead of looping.
    value = v;
    Log& log = engine().log();
    for (std::size_t i = 0; i < onValueChanged.size(); ++i) callBinding(onValueChanged[i], Value(value), log);
}

void UiSlider::reflect(Registry& registry) {
    registry.add<UiSlider>("UiSlider")
        .field("minValue", &UiSlider::minValue)
        .field("maxValue", &UiSlider::maxValue)
        .field("value", &UiSlider::value)
        .field("wholeNumbers", &UiSlider::wholeNumbers)
        .field("interactable", &UiSlider::interactable)
        .field("onValueChanged", &UiSlider::onValueChanged)
        .field("trackColor", &UiSlider::trackColor)
        .field("fillColor", &UiSlider::fillColor)
        .field("handleColor", &UiSlider::handleColor)
        .field("showHandle", &UiSlider::showHandle)
        .op("setValue", &UiSlider::setValue);
}

}  // namespace bp
