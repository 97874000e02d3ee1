/*
 * Works out a UI element's box from its parent's, a step that UiSystem::visit repeats down the
 * object tree, handing each child the box and scale found here.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

UiBox UiRect::place(const UiBox& parent, Vec2 parentScale, Vec2& scale) const {
    const Transform& t = transform();
    const Vec2 own(t.localScale().x, t.localScale().y);
    scale = parentScale * own;
    const Vec2 span = (parent.max - parent.min) * (anchorMax - anchorMin);
    const Vec2 anchorPoint = parent.min + (parent.max - parent.min) * (anchorMin + (anchorMax - anchorMin) * pivot);
    const Vec2 offset = anchoredPosition + Vec2(t.localPosition().x, t.localPosition().y);
    const Vec2 pivotAt = anchorPoint + offset * parentScale;
    // The span takes no parentScale, since the parent's box already carries it. In a parent from
    // (0, 0) to (1000, 600) at scale 1, default anchors and size with an own scale of 2 give (400,
    // 200) to (600, 400).
    const Vec2 extent = (span + size * parentScale) * own;
    UiBox box;
    box.min = pivotAt - extent * pivot;
    box.max = box.min + extent;
    return box;
}

void UiRect::reflect(Registry& registry) {
    registry.add<UiRect>("UiRect")
        .field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("size", &UiRect::size)
        .field("modal", &UiRect::modal)
        .field("backdropColor", &UiRect::backdropColor);
}

}  // namespace bp
