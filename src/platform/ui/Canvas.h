// Canvas: the root of a screen-space UI; everything below its object is laid out
// against the screen and drawn in hierarchy order (later siblings on top).
//   referenceResolution  reference pixels the layout is written in. Default [1280, 720].
//   screenMatchMode      how the canvas scales with the screen:
//                        "matchWidthOrHeight" by `matchWidthOrHeight` below;
//                        "expand" as large as keeps the whole reference rectangle on
//                        the screen (the height's scale on a screen wider than the
//                        reference, the width's on a narrower one), so a layout that
//                        fits 1280 x 720 fits every window, 4:3, 21:9 or any other,
//                        with the extra room going between the anchors;
//                        "shrink" as small as fills the screen with it. Any other
//                        word is refused at load. Default "matchWidthOrHeight".
//   matchWidthOrHeight   with "matchWidthOrHeight": 0 keeps the reference width
//                        filling the screen, 1 the reference height, values between
//                        blend the two (in log space, so 0.5 sits halfway between the
//                        width's and the height's scale). Default 1, so a landscape
//                        layout keeps its text height on any phone.
//   sortOrder            canvases with a higher order draw above and take fingers
//                        first. Default 0.
#pragma once

#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr EnumName<ScreenMatchMode> list[] = {{"matchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                                         {"expand", ScreenMatchMode::Expand},
                                                         {"shrink", ScreenMatchMode::Shrink}};
};

class Canvas : public UiElement {
public:
    Vec2 referenceResolution{1280.f, 720.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 1.f;
    int sortOrder = 0;

    UiKind uiKind() const override { return UiKind::Canvas; }
    // Screen pixels per reference pixel for a screen of that size.
    float scaleFor(Vec2 screenSize) const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
