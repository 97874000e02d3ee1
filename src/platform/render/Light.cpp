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
    if (mode == "none" || mode == "hard") {
        shadows = mode;
        return;
    }
    engine().log().warning("render: light on \"" + object().name() + "\": shadows \"" + mode +
                           "\" is neither \"none\" nor \"hard\"; kept \"" + shadows + "\"");
}

void Light::onEnable() {
    // Checked when the light comes on, so a typo in a scene shows at load, headless too.
    const bool badKind = kind != "point" && kind != "directional";
    const bool badShadows = shadows != "none" && shadows != "hard";
    if ((badKind || badShadows) && !warned_) {
        warned_ = true;
        engine().log().warning("render: light on \"" + object().name() + "\": kind \"" + kind + "\" / shadows \"" +
                               shadows + "\" not known; drawn as directional / none");
    }
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void Light::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
