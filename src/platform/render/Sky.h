// Sky: the backdrop of the cameras that clear to colour, the fog that fades the
// distance into the horizon, and the ambient light that fills shadows. The sun disc
// sits opposite the first active directional light. Fields the scene sets (sRGB):
//   topColor          overhead, [0.2, 0.4, 0.75, 1]
//   horizonColor      at the horizon, also the fog colour, [0.7, 0.8, 0.9, 1]
//   groundColor       below the horizon and the ambient light from below, [0.3, 0.28, 0.26, 1]
//   sunColor          the sun disc and its glow, [1, 0.95, 0.8, 1]
//   sunSize           angular radius of the disc in degrees, 1.5
//   fogDensity        per metre; 0 = no fog, 0.004
//   ambientIntensity  how much of the sky's colour lights surfaces, 1
//   stars             brightness of the stars overhead, 0 .. 1, 0
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class Sky : public Component {
public:
    Color topColor{0.2f, 0.4f, 0.75f, 1.f};
    Color horizonColor{0.7f, 0.8f, 0.9f, 1.f};
    Color groundColor{0.3f, 0.28f, 0.26f, 1.f};
    Color sunColor{1.f, 0.95f, 0.8f, 1.f};
    float sunSize = 1.5f;
    float fogDensity = 0.004f;
    float ambientIntensity = 1.f;
    float stars = 0.f;

    static void reflect(Registry& r);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
