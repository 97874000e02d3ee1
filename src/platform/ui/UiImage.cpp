/*
 * Gives the fields of UiImage the names they are registered under; nothing is drawn here, as
 * UiSystem::drawNode reads them and passes them to UiPainter::sprite.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/Registry.h"

namespace bp {

void UiImage::reflect(Registry& registry) {
    registry.add<UiImage>("UiImage")
        .field("color", &UiImage::color)
        .field("sprite", &UiImage::sprite)
        .field("cornerRadius", &UiImage::cornerRadius)
        .field("lineWidth", &UiImage::lineWidth)
        .field("angle", &UiImage::angle)
        .field("fillAmount", &UiImage::fillAmount)
        .field("raycastTarget", &UiImage::raycastTarget);
}

}  // namespace bp
