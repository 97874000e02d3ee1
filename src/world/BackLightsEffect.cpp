#include "world/BackLightsEffect.h"

#include "platform/core/Registry.h"
#include "platform/render/Light.h"

namespace bp {

namespace {
void setLightActive(const std::vector<Ref<Light>>& list, std::size_t i, bool active) {
    if (i < list.size())
        if (Light* l = list[i].get()) l->object().setActive(active);
}
}  // namespace

void BackLightsEffect::onStart() { showFirstLight(); }

// The first list sets the count; a second list shorter than it leaves its missing
// partners alone rather than reading past its end.
void BackLightsEffect::show(bool first) {
    for (std::size_t i = 0; i < firstLights.size(); ++i) {
        setLightActive(firstLights, i, first);
        setLightActive(secondLights, i, !first);
    }
}

void BackLightsEffect::showFirstLight() {
    show(true);
    invoke("showSecondLight", frequency);
}

void BackLightsEffect::showSecondLight() {
    show(false);
    invoke("showFirstLight", frequency);
}

void BackLightsEffect::reflect(Registry& r) {
    using B = BackLightsEffect;
    r.add<B>("BackLightsEffect")
        .field("firstLights", &B::firstLights)
        .field("secondLights", &B::secondLights)
        .field("frequency", &B::frequency)
        .op("showFirstLight", &B::showFirstLight)
        .op("showSecondLight", &B::showSecondLight);
}

}  // namespace bp
