/*
 * Each late update copies the rotation of the last camera in drawing order, then turns the
 * slider's fraction into the visibility of both shapes and the scale and offset of the fill.
 */
#include "actors/FacingHealthBar.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSlider.h"

namespace bp {

void FacingHealthBar::onStart() {
    // A slider assigned by the scene wins over the one on this object.
    if (!slider) slider = getComponent<UiSlider>();
}

void FacingHealthBar::onLateUpdate(float) {
    if (RenderSystem* rs = engine().system<RenderSystem>()) {
        const std::vector<Camera*>& cameras = rs->camerasInOrder();
        if (!cameras.empty()) transform().setRotation(cameras.back()->transform().rotation());
    }
    const UiSlider* s = slider.get();
    // With no slider the bar reads as full.
    const float f = s ? s->fraction() : 1.f;
    const bool shown = f > 0.f;
    if (Object* b = back.get(); b && b->activeSelf() != shown) b->setActive(shown);
    Object* bar = fill.get();
    if (!bar) return;
    if (bar->activeSelf() != shown) bar->setActive(shown);
    Transform& t = bar->transform();
    const Vec3 scale = t.localScale();
    t.setLocalScale(Vec3(width * f, scale.y, scale.z));
    // Anchored at the left end, so the bar empties towards it.
    const Vec3 p = t.localPosition();
    // Scaling works about the centre, so the centre moves left by half the lost length: width 0.8
    // at fraction 0.25 gives a scale of 0.2 and x = -0.3.
    t.setLocalPosition(Vec3(-0.5f * width * (1.f - f), p.y, p.z));
}

void FacingHealthBar::reflect(Registry& registry) {
    using F = FacingHealthBar;
    registry.add<F>("FacingHealthBar")
        .field("slider", &F::slider)
        .field("fill", &F::fill)
        .field("back", &F::back)
        .field("width", &F::width);
}

}  // namespace bp
