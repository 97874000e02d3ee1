/*
 * Exposes the volume's settings to the registry by name, and keeps the volume listed with the
 * render system only between enabling and disabling.
 */
#include "platform/render/PostProcessVolume.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/RenderSystem.h"

namespace bp {

void PostProcessVolume::reflect(Registry& r) {
    r.add<PostProcessVolume>("PostProcessVolume")
        .field("bloom", &PostProcessVolume::bloom)
        .field("bloomThreshold", &PostProcessVolume::bloomThreshold)
        .field("vignette", &PostProcessVolume::vignette)
        .field("exposure", &PostProcessVolume::exposure)
        .field("toneMapping", &PostProcessVolume::toneMapping);
}

void PostProcessVolume::onEnable() {
    // Without a render system there is nothing to join, and enabling still succeeds.
    if (auto* rs = engine().system<RenderSystem>()) rs->add(*this);
}

void PostProcessVolume::onDisable() {
    if (auto* rs = engine().system<RenderSystem>()) rs->remove(*this);
}

}  // namespace bp
