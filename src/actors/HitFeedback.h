// HitFeedback: what a hit looks and sounds like, on the character that takes it
// (a fighter struck by the hero, the hero struck by a bat or a shot). The body
// flashes (every MeshRenderer below `body` drawn in flashMaterial for flashSec), a
// sound plays (punchSound for a punch that landed, hitSound for any other hit), the
// view gives a short shake (the scene's CameraShake) and, when set, a screen image
// flashes: the red wash over the view when the hero is hurt, faded out over screenSec.
// The fighters and the hero call it from their hit rules; it changes nothing of the
// damage.
// Scene fields:
//   body           object whose renderers flash. Default: this object
//   flashMaterial  material of the flash. Default "HitFlash"
//   flashSec       seconds of game time the flash lasts. Default 0.12
//   punchSound     AudioSource of a landed punch. Default none
//   hitSound       AudioSource of any other hit. Default none
//   shakeMetres    how far the view shakes. Default 0.03
//   shakeSec       how long. Default 0.15
//   screenFlash    UiImage flashed over the screen. Default none
//   screenAlpha    its opacity at the hit. Default 0.22
//   screenSec      seconds it fades over. Default 0.35
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class CameraShake;
class MeshRenderer;
class Registry;
class UiImage;

class HitFeedback : public Component {
public:
    Ref<Object> body;
    std::string flashMaterial = "HitFlash";
    float flashSec = 0.12f;
    Ref<AudioSource> punchSound;
    Ref<AudioSource> hitSound;
    float shakeMetres = 0.03f;
    float shakeSec = 0.15f;
    Ref<UiImage> screenFlash;
    float screenAlpha = 0.22f;
    float screenSec = 0.35f;

    // A landed punch (its sound), or any other hit.
    void punched();
    void struck();

    bool flashing() const { return flashing_; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    void react(const Ref<AudioSource>& sound);
    void endFlash();

    struct Part {
        Ref<MeshRenderer> renderer;
        std::string material;
    };
    std::vector<Part> parts_;
    Ref<CameraShake> shake_;
    bool flashing_ = false;
    double flashUntil_ = 0.0;
    double screenFrom_ = -1.0;
};

}  // namespace bp
