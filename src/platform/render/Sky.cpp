/*
 * Publishes the sky's fields by name and keeps the component in RenderSystem's list while it is
 * enabled. RenderSystem::gather reads the first listed sky afresh each frame.
 */
#include "platform/render/Sky.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void Sky::reflect(Registry& r) {
    r.add<Sky>("Sky")
        .field("topColor", &Sky::topColor)
        .field("horizonColor", &Sky::horizonColor)
        .field("groundColor", &Sky::groundColor)
        .field("sunColor", &Sky::sunColor)
        .field("sunSize", &Sky::sunSize)
        .field("fogDensity", &Sky::fogDensity)
        .field("ambientIntensity", &Sky::ambientIntensity)
        .field("stars", &Sky::stars);
}

// Without a render system the sky is not listed anywhere.
void Sky::onEnable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void Sky::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
