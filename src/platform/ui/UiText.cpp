/*
 * Registers UiText under its type name, pairing each public data member and setText with the name
 * scenes and scripts use.
 */
#include "platform/ui/UiText.h"

#include "platform/core/Registry.h"

namespace bp {

void UiText::reflect(Registry& registry) {
    // Renaming a string here breaks scenes that use it; a new member stays unreachable by name
    // until it is added to this chain.
    registry.add<UiText>("UiText")
        .field("text", &UiText::text)
        .field("fontSize", &UiText::fontSize)
        .field("color", &UiText::color)
        .field("alignment", &UiText::alignment)
        .field("verticalAlignment", &UiText::verticalAlignment)
        .field("wrap", &UiText::wrap)
        .field("lineSpacing", &UiText::lineSpacing)
        .field("shadowColor", &UiText::shadowColor)
        .field("shadowOffset", &UiText::shadowOffset)
        .field("raycastTarget", &UiText::raycastTarget)
        .op("setText", &UiText::setText);
}

}  // namespace bp
