// Light: the sun of a scene or a small lamp. Fields the scene sets:
//   kind            "directional" (a sun: only its rotation counts, it shines along the
//                   object's forward axis) or "point" (a lamp at the object's position:
//                   sirens, brake lights, street lamps); "directional"
//   color           sRGB colour, [1, 1, 1, 1]
//   intensity       brightness multiplier, 1
//   range           metres a point light reaches, 10
//   shadows         "none" or "hard" (a shadow map from the first active directional
//                   light); "none". The settings screen flips it at run time.
// Any other word for kind or shadows is refused at load.
//   shadowStrength  how dark shadows are, 0 .. 1, 0.8
//   shadowDistance  metres in front of the camera that get shadows, 60
// The first eight point lights nearest the camera light the scene.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

enum class LightKind { Directional, Point };
enum class ShadowMode { None, Hard };

template <>
struct EnumNames<LightKind> {
    static constexpr EnumName<LightKind> list[] = {{"directional", LightKind::Directional}, {"point", LightKind::Point}};
};
template <>
struct EnumNames<ShadowMode> {
    static constexpr EnumName<ShadowMode> list[] = {{"none", ShadowMode::None}, {"hard", ShadowMode::Hard}};
};

class Light : public Component {
public:
    LightKind kind = LightKind::Directional;
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    float range = 10.f;
    ShadowMode shadows = ShadowMode::None;
    float shadowStrength = 0.8f;
    float shadowDistance = 60.f;

    static void reflect(Registry& r);

    // The settings screen's switch, by word: "none" or "hard"; any other word is
    // refused with a warning and changes nothing.
    void setShadows(const std::string& mode);
    bool hasShadows() const { return shadows == ShadowMode::Hard; }

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
