#include "camera/CarChaseCamera.h"

#include <cmath>

#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"

namespace bp {

void CarChaseCamera::setOrbitEnabled(bool enabled) {
    if (auto* orbit = getComponent<ThirdPersonOrbitCamBasic>()) orbit->setEnabled(enabled);
}

// Decided before the after-frame steps, so the orbit camera never moves the view in a
// frame the car has it.
void CarChaseCamera::onUpdate(float /*dt*/) {
    const Object* car = target.get();
    const bool follow = car && car->activeInHierarchy();
    if (follow == following_) return;
    following_ = follow;
    placed_ = false;
    setOrbitEnabled(!follow);
}

void CarChaseCamera::onLateUpdate(float dt) {
    if (!following_) return;
    const Object* car = target.get();
    if (!car) return;
    const Vec3 at = car->transform().drawnPosition();
    Vec3 heading = car->transform().drawnRotation() * kForward;
    heading.y = 0.f;
    // A car on its nose or its side has no heading to go by: keep the last view.
    if (glm::length(heading) < 1e-3f) heading = transform().forward() * Vec3(1.f, 0.f, 1.f);
    if (glm::length(heading) < 1e-3f) heading = kForward;
    heading = glm::normalize(heading);
    const Vec3 wanted = at - heading * distance + kUp * height;
    // Frame-rate independent easing; the first frame jumps so the view does not
    // sweep in from wherever the orbit camera left it.
    const float t = placed_ ? 1.f - std::exp(-smooth * dt) : 1.f;
    placed_ = true;
    transform().setPosition(transform().position() + (wanted - transform().position()) * t);
    transform().lookAt(at + heading * lookAhead + kUp * lookHeight, kUp);
}

void CarChaseCamera::reflect(Registry& r) {
    using T = CarChaseCamera;
    r.add<T>("CarChaseCamera")
        .field("target", &T::target)
        .field("distance", &T::distance)
        .field("height", &T::height)
        .field("lookHeight", &T::lookHeight)
        .field("lookAhead", &T::lookAhead)
        .field("smooth", &T::smooth);
}

}  // namespace bp
