// FacingHealthBar: a character's health bar drawn in the world over its head. The
// value is a UiSlider's (the one the character's component lowers; it is kept off
// any canvas, so only this bar shows it); every after-frame step the bar turns
// to lie flat in the view of the camera drawn on top, and its fill shrinks from
// the right as the slider's value falls within its range. When the value reaches
// the bottom of the range the bar hides. What a hit took stays shown a moment in the
// trail (a lighter bar behind the fill, as long as the value was) and then drains
// down to the fill, so each hit reads as a piece knocked off.
// Scene fields:
//   slider  the UiSlider whose value is shown. Default: the one on this object
//   fill    the fill shape (a thin box centred on this object), scaled along its X. Default none
//   back    the frame behind the fill, hidden with it at the bottom. Default none
//   width   metres of the full bar. Default 0.8
//   trail   the trail shape, scaled like the fill. Default none
//   trailHoldSec  seconds the trail holds after a hit. Default 0.35
//   trailSpeed    share of the bar per second the trail drains at. Default 0.8
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;
class UiSlider;

class FacingHealthBar : public Component {
public:
    Ref<UiSlider> slider;
    Ref<Object> fill;
    Ref<Object> back;
    float width = 0.8f;
    Ref<Object> trail;
    float trailHoldSec = 0.35f;
    float trailSpeed = 0.8f;

    float trailFraction() const { return trail_; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onLateUpdate(float dt) override;

private:
    float trail_ = -1.f;  // share of the bar the trail shows; negative until the first step
    float lastFraction_ = 1.f;
    double holdUntil_ = 0.0;
};

}  // namespace bp
