/*
 * Turns a reported hit into sound, camera shake and two timed flashes. The renderers are gathered
 * once at start; punched and struck both go through react, which starts the effects, and onUpdate
 * ends them by comparing scene time with the stored times. The body flash and the screen fade run
 * on separate timers.
 */
#include "actors/HitFeedback.h"

#include <algorithm>

#include "camera/CameraShake.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UiImage.h"

namespace bp {

void HitFeedback::onStart() {
    Object* root = body ? body.get() : &object();
    std::vector<MeshRenderer*> renderers;
    root->getComponentsInChildren(renderers, true);
    parts_.reserve(renderers.size());
    // Material names stay empty until react fills them at a hit. Renderers added below the root
    // later do not flash.
    for (MeshRenderer* r : renderers) parts_.push_back({r, std::string()});
    // The main camera is off through an opening: look among the inactive too.
    shake_ = scene().findComponent<CameraShake>(true);
    if (UiImage* img = screenFlash.get()) img->color.a = 0.f;
}

void HitFeedback::punched() { react(punchSound); }
void HitFeedback::struck() { react(hitSound); }

void HitFeedback::react(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.get()) s->play();
    if (CameraShake* cam = shake_.get()) cam->shake(shakeMetres, shakeSec);
    if (screenFlash) screenFrom_ = scene().now();
    // A hit while the body still flashes lengthens the flash; the colours kept are
    // those from before the first.
    if (!flashing_) {
        for (Part& p : parts_)
            if (MeshRenderer* r = p.renderer.get()) {
                // Slot 0 must be read before it is overwritten, because endFlash restores from
                // this name.
                p.material = r->material(0);
                r->setMaterial(0, flashMaterial);
            }
        flashing_ = true;
    }
    // Counted from the latest hit: with 0.12 s, hits at 10.00 and 10.10 end the flash at 10.22.
    flashUntil_ = scene().now() + flashSec;
}

void HitFeedback::endFlash() {
    for (Part& p : parts_)
        if (MeshRenderer* r = p.renderer.get()) r->setMaterial(0, p.material);
    flashing_ = false;
}

void HitFeedback::onUpdate(float) {
    const double now = scene().now();
    if (flashing_ && now >= flashUntil_) endFlash();
    if (UiImage* img = screenFlash.get(); img && screenFrom_ >= 0.0) {
        // With the defaults, 0.175 s after a hit k is 0.5 and alpha 0.11. A zero screenSec gives k
        // = 1, which avoids the division and clears the image at once.
        const float k = screenSec > 0.f ? static_cast<float>((now - screenFrom_) / screenSec) : 1.f;
        img->color.a = screenAlpha * std::max(0.f, 1.f - k);
        // Negative means no fade is running, so the image's alpha is left alone until the next
        // hit.
        if (k >= 1.f) screenFrom_ = -1.0;
    }
}

void HitFeedback::reflect(Registry& registry) {
    using H = HitFeedback;
    registry.add<H>("HitFeedback")
        .field("body", &H::body)
        .field("flashMaterial", &H::flashMaterial)
        .field("flashSec", &H::flashSec)
        .field("punchSound", &H::punchSound)
        .field("hitSound", &H::hitSound)
        .field("shakeMetres", &H::shakeMetres)
        .field("shakeSec", &H::shakeSec)
        .field("screenFlash", &H::screenFlash)
        .field("screenAlpha", &H::screenAlpha)
        .field("screenSec", &H::screenSec)
        .op("punched", &H::punched)
        .op("struck", &H::struck)
        .op("flashing", &H::flashing);
}

}  // namespace bp
