// Registers the advertising layer's component types (AdsNativeView) with the type
// registry, so scenes can place native-advertisement areas and scripts reach them.
#pragma once

namespace bp {

class Registry;

void registerAdsTypes(Registry& registry);

}  // namespace bp
