/*
 * Exposes a light's settings and its shadow switch by name, and keeps the light listed with the
 * render system only while the component is enabled: onEnable adds it and onDisable takes the same
 * object out again.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void Light::reflect(Registry& r) {
    r.add<Light>("Light")
        .field("kind", &Light::kind)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("shadowDistance", &Light::shadowDistance)
        .op("setShadows", &Light::setShadows)
        .op("hasShadows", &Light::hasShadows);
}

void Light::setShadows(const std::string& mode) {
    if (enumFromName(mode, shadows)) return;
    // Reached only when the word matched no mode, so shadows still holds the old value and the
    // message can print it as the one kept.
    engine().log().warning("render: light on \"" + object().name() + "\": shadows \"" + mode + "\" is not one of " +
                           enumNameList<ShadowMode>() + "; kept \"" + std::string(enumName(shadows)) + "\"");
}

void Light::onEnable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void Light::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
