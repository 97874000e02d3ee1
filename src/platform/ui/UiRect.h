// UiRect: where a UI element sits inside its parent's rectangle, in reference
// pixels with y pointing up (0 at the bottom), so it keeps its place at any aspect
// ratio. The object's transform adds its local x/y as an offset (animated slides)
// and its local x/y scale around the pivot.
//   anchorMin, anchorMax  corners of the anchor box as fractions of the parent
//                         (0..1); equal for a fixed-size element. Default [0.5, 0.5].
//   pivot                 the point of the element that the position places (0..1).
//                         Default [0.5, 0.5].
//   anchoredPosition      pivot offset from the anchor point, reference pixels. [0, 0].
//   size                  width and height in reference pixels, added to the anchor
//                         box's span (so with stretched anchors [0, 0] fills it
//                         exactly). Default [100, 100].
//   modal                 a panel that takes all input while it is up: every element
//                         drawn beneath it is dimmed by `backdropColor` over the whole
//                         screen and gets no finger, key or pad press, and the game
//                         reads no input (see UiSystem). Default false.
//   backdropColor         RGBA 0..1 laid over the screen beneath a modal element.
//                         Default black at 0.6.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

struct UiBox {
    Vec2 min{0.f};
    Vec2 max{0.f};
};

class UiRect : public UiElement {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f, 0.f};
    Vec2 size{100.f, 100.f};
    bool modal = false;
    Color backdropColor{0.f, 0.f, 0.f, 0.6f};

    UiKind uiKind() const override { return UiKind::Rect; }

    // This element's box inside `parent` (both in reference pixels, y up), with
    // `parentScale` the scale the parent's own layout already carries; `scale`
    // receives the scale this element hands its children.
    UiBox place(const UiBox& parent, Vec2 parentScale, Vec2& scale) const;

    static void reflect(Registry& registry);
};

}  // namespace bp
