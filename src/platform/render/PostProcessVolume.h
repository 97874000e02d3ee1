// PostProcessVolume: the scene's look after the picture is drawn: bloom round
// bright and glowing things, tone mapping of the bright range, and a darkened
// screen edge. It applies while its object is active (the settings screen hides it
// in light mode) to every camera whose post-processing is on. Fields the scene sets:
//   bloom           bloom strength, 0 (off) .. about 3, 1
//   bloomThreshold  brightness above which things bloom, in linear units, 1
//   vignette        edge darkening, 0 .. 1, 0
//   exposure        brightness multiplier before tone mapping, 1
//   toneMapping     filmic tone curve (true) or a plain clamp (false), true
// With several active volumes the first one activated wins.
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class PostProcessVolume : public Component {
public:
    float bloom = 1.f;
    float bloomThreshold = 1.f;
    float vignette = 0.f;
    float exposure = 1.f;
    bool toneMapping = true;

    static void reflect(Registry& r);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
