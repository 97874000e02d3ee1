/*
 * Redraws the bar once a frame, after the updates, so it uses that frame's health. The slider's
 * fraction sizes the fill directly, while the trail keeps its own share and follows by comparing
 * this fraction with the last one.
 */
#include "actors/FacingHealthBar.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSlider.h"

namespace bp {

void FacingHealthBar::onStart() {
    if (!slider) slider = getComponent<UiSlider>();
}

namespace {
// Lays a bar shape out at `share` of the full width, anchored at the left end, so it
// empties towards it.
void layOut(Object* bar, float width, float share, bool shown) {
    if (!bar) return;
    if (bar->activeSelf() != shown) bar->setActive(shown);
    Transform& t = bar->transform();
    const Vec3 scale = t.localScale();
    t.setLocalScale(Vec3(width * share, scale.y, scale.z));
    // Scaling works about the centre, so the shape is shifted to keep its left end still: width
    // 0.8 at share 0.5 gives scale 0.4 and x -0.2, which spans -0.4 to 0 for a unit-wide shape.
    const Vec3 p = t.localPosition();
    t.setLocalPosition(Vec3(-0.5f * width * (1.f - share), p.y, p.z));
}
}  // namespace

void FacingHealthBar::onLateUpdate(float dt) {
    if (RenderSystem* rs = engine().system<RenderSystem>()) {
        const std::vector<Camera*>& cameras = rs->camerasInOrder();
        if (!cameras.empty()) transform().setRotation(cameras.back()->transform().rotation());
    }
    const UiSlider* s = slider.get();
    // Without a slider the bar reads as full.
    const float f = s ? s->fraction() : 1.f;
    const bool shown = f > 0.f;
    if (Object* b = back.get(); b && b->activeSelf() != shown) b->setActive(shown);
    layOut(fill.get(), width, f, shown);

    const double now = scene().now();
    if (trail_ < 0.f) trail_ = f;
    // Every further drop restarts the hold, even in the middle of a drain.
    if (f < lastFraction_) holdUntil_ = now + trailHoldSec;
    lastFraction_ = f;
    if (trail_ < f) trail_ = f;
    // A fall from 1.0 to 0.6 holds for 0.35 s, then drains 0.4 at 0.8 per second, taking 0.5 s.
    // The max stops it exactly at the fill; a rise lifts the trail at once.
    if (trail_ > f && now >= holdUntil_) trail_ = std::max(f, trail_ - trailSpeed * dt);
    layOut(trail.get(), width, trail_, trail_ > 0.f);
}

void FacingHealthBar::reflect(Registry& registry) {
    using F = FacingHealthBar;
    registry.add<F>("FacingHealthBar")
        .field("slider", &F::slider)
        .field("fill", &F::fill)
        .field("back", &F::back)
        .field("width", &F::width)
        .field("trail", &F::trail)
        .field("trailHoldSec", &F::trailHoldSec)
        .field("trailSpeed", &F::trailSpeed)
        .op("trailFraction", &F::trailFraction);
}

}  // namespace bp
