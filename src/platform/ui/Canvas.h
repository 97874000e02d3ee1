// Canvas: the root of a screen-space UI; everything below its object is laid out
// against the screen and drawn in hierarchy order (later siblings on top).
//   referenceResolution  reference pixels the layout is written in. Default [1280, 720].
//   matchWidthOrHeight   how the canvas scales with the screen: 0 keeps the reference
//                        width filling the screen, 1 the reference height, values
//                        between blend the two (in log space, so 0.5 sits halfway
//                        between the width's and the height's scale). Default 1, so a
//                        landscape layout keeps its text height on any phone.
//   sortOrder            canvases with a higher order draw above and take fingers
//                        first. Default 0.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class Canvas : public UiElement {
public:
    Vec2 referenceResolution{1280.f, 720.f};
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
