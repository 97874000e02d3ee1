/*
 * Exposes the view to scenes and scripts by name: the two anchor corners as fields, and switching
 * it on or off and asking its visibility as operations.
 */
#include "platform/services/AdsNativeView.h"

#include "platform/core/Registry.h"

namespace bp {

void AdsNativeView::reflect(Registry& registry) {
    registry.add<AdsNativeView>("AdsNativeView")
        .field("anchorMin", &AdsNativeView::anchorMin)
        .field("anchorMax", &AdsNativeView::anchorMax)
        .op("enableView", &AdsNativeView::enableView)
        .op("disableView", &AdsNativeView::disableView)
        .op("visible", &AdsNativeView::visible);
}

}  // namespace bp
