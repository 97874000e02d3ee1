/*
 * Hands the registry on to AdsNativeView, which registers its own fields and operations.
 */
#include "platform/services/AdsTypes.h"

#include "platform/services/AdsNativeView.h"

namespace bp {

void registerAdsTypes(Registry& registry) { AdsNativeView::reflect(registry); }

}  // namespace bp
