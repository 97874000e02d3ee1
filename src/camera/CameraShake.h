// CameraShake: a short shake of the view over wherever the camera was put this frame,
// asked for by what wants a hit felt (HitFeedback). Each after-frame step it moves its
// object by a small offset across the view that dies away over the shake's time, and
// each frame's own step takes the offset off again, so the cameras that place it (it
// stands after them on the camera's object) and everything reading where the camera
// is see it unshaken. It shakes only across the view (right and up), never turning
// it, so the hero's walk, which goes by the camera's facing, is untouched.
// Scene fields:
//   frequency   wobbles per second. Default 22
//   maxMetres   the most a shake may move the view, however many hits add up. Default 0.1
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class CameraShake : public Component {
public:
    float frequency = 22.f;
    float maxMetres = 0.1f;

    // A shake of `metres` dying away over `seconds` of game time; a stronger or
    // longer one takes over from what is left of the last.
    void shake(float metres, float seconds);

    bool shaking() const;
    // The offset added in this frame's after-frame step.
    Vec3 offset() const { return applied_; }

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
    void onLateUpdate(float dt) override;
    void onDisable() override;

private:
    void takeOff();

    float metres_ = 0.f;
    float seconds_ = 0.f;
    double from_ = -1.0;
    Vec3 applied_{0.f};
};

}  // namespace bp
