#include "camera/OrbitCam.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Input.h"
#include "platform/physics/RigidBody.h"

namespace bp {

namespace {
// A fixed share of the drag per frame, not the frame's duration: the spin is in
// degrees per frame and each held frame adds the same part of the axis to it.
constexpr float kDragShare = 0.02f;
}  // namespace

float OrbitCam::ClampAngle(float angle, float min, float max) {
    if (angle < -360.f) angle += 360.f;
    if (angle > 360.f) angle -= 360.f;
    // std::clamp is undefined for min > max; a scene with crossed limits takes the lower.
    return std::max(min, std::min(angle, max));
}

void OrbitCam::onStart() {
    const Vec3 angles = transform().eulerAngles();
    rotationYAxis = angles.y;
    rotationXAxis = angles.x;
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void OrbitCam::onLateUpdate(float dt) {
    Object* t = target.get();
    if (!t) return;
    const Input& in = engine().input();
    if (in.held("Pointer")) {
        velocityX += xSpeed * in.axis("Mouse X") * kDragShare;
        velocityY += ySpeed * in.axis("Mouse Y") * kDragShare;
    }
    // The spin is in degrees per 1/60 s, turned and let die away by the frame's
    // share of that, so it coasts the same way at any frame rate; taken once a frame it
    // would spin a fast phone's view round twice as far as a slow one's.
    const float frames60 = engine().clock().unscaledDeltaTime * 60.f;
    rotationYAxis += velocityX * frames60;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY * frames60, yMinLimit, yMaxLimit);
    const Quat rotation = quatFromEuler(Vec3(rotationXAxis, rotationYAxis, 0.f));
    const Vec3 position = rotation * Vec3(0.f, 0.f, -distance) + t->transform().position();
    transform().setRotation(rotation);
    transform().setPosition(position);
    // A frame of scaled time 0 (paused) keeps the spin.
    const float decay = easeShare(smoothTime / 60.f, dt);
    velocityX = lerpClamped(velocityX, 0.f, decay);
    velocityY = lerpClamped(velocityY, 0.f, decay);
}

void OrbitCam::reflect(Registry& r) {
    r.add<OrbitCam>("OrbitCam")
        .field("target", &OrbitCam::target)
        .field("distance", &OrbitCam::distance)
        .field("xSpeed", &OrbitCam::xSpeed)
        .field("ySpeed", &OrbitCam::ySpeed)
        .field("yMinLimit", &OrbitCam::yMinLimit)
        .field("yMaxLimit", &OrbitCam::yMaxLimit)
        .field("smoothTime", &OrbitCam::smoothTime)
        .field("rotationYAxis", &OrbitCam::rotationYAxis)
        .field("rotationXAxis", &OrbitCam::rotationXAxis)
        .field("velocityX", &OrbitCam::velocityX)
        .field("velocityY", &OrbitCam::velocityY);
}

}  // namespace bp
