// UiImage: a coloured shape filling its element's rectangle; the shapes are drawn,
// not loaded, so the UI needs no image files.
//   color          RGBA 0..1. Default white.
//   sprite         "rect", "rounded", "circle", "ring", "heart", "arrow",
//                  "joystickBase" or "joystickKnob"; any other word is refused at load.
//                  Round shapes take the largest circle that fits. Default "rect".
//   cornerRadius   of "rounded", reference pixels. Default 16.
//   lineWidth      of "ring" and of the joystick base's rim, reference pixels. Default 8.
//   angle          turns the "arrow" counter-clockwise, degrees; 0 points right. Default 0.
//   fillAmount     share of the shape drawn, 0..1: "ring" and "circle" clockwise
//                  from the top (a radial progress bar), "rect" and "rounded" from
//                  the left; the other shapes are drawn whole above 0. Default 1.
//   raycastTarget  catches fingers, so a panel's background stops taps reaching
//                  what lies under the panel. Default true.
#pragma once

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

enum class UiSprite { Rect, Rounded, Circle, Ring, Heart, Arrow, JoystickBase, JoystickKnob };

template <>
struct EnumNames<UiSprite> {
    static constexpr EnumName<UiSprite> list[] = {{"rect", UiSprite::Rect},
                                                  {"rounded", UiSprite::Rounded},
                                                  {"circle", UiSprite::Circle},
                                                  {"ring", UiSprite::Ring},
                                                  {"heart", UiSprite::Heart},
                                                  {"arrow", UiSprite::Arrow},
                                                  {"joystickBase", UiSprite::JoystickBase},
                                                  {"joystickKnob", UiSprite::JoystickKnob}};
};

class UiImage : public UiElement {
public:
    Color color{1.f, 1.f, 1.f, 1.f};
    UiSprite sprite = UiSprite::Rect;
    float cornerRadius = 16.f;
    float lineWidth = 8.f;
    float angle = 0.f;
    float fillAmount = 1.f;
    bool raycastTarget = true;

    UiKind uiKind() const override { return UiKind::Image; }

    static void reflect(Registry& registry);
};

}  // namespace bp
