#include "camera/CarChaseCamera.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "camera/ThirdPersonOrbitCamBasic.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace bp {

namespace {
// The near plane keeps within this share of the gap to the car's body.
constexpr float kBodyNearShare = 0.7f;
}  // namespace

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
    if (!camera_) camera_ = getComponent<Camera>();
    if (follow) {
        // The orbit camera hands the scene's near plane back as it goes off.
        setOrbitEnabled(false);
        if (camera_) sceneNear_ = camera_->nearClip;
    } else {
        if (camera_) camera_->nearClip = sceneNear_;
        setOrbitEnabled(true);
    }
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
    if (!placed_) clearance_.reset();
    placed_ = true;
    eased_ += (wanted - eased_) * t;

    // Backed up to a wall or round a corner, the camera ball is carried from inside
    // the car up over its roof and back, and stops in front of what it meets.
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    ViewClearance::Body body;
    if (world && carBody(*car, body)) {
        const Vec3 middle = (body.a + body.b) * 0.5f;
        const Vec3 path[] = {middle, middle + kUp * std::max(height, body.radius + kViewBallRadius), eased_};
        transform().setPosition(clearance_.place(*world, {path, std::size(path), 1}, car, &body, dt, smooth));
    } else {
        transform().setPosition(eased_);
    }
    transform().lookAt(at + heading * lookAhead + kUp * lookHeight, kUp);
    fitNearPlane(world ? &body : nullptr);
}

// The car's first box as a capsule along its length, round enough to hold the box's
// width and height: the near plane stops short of it.
bool CarChaseCamera::carBody(const Object& car, ViewClearance::Body& body) const {
    const auto* box = car.getComponent<BoxCollider>();
    if (!box) return false;
    const Transform& t = car.transform();
    const Vec3 half = box->size() * glm::abs(t.lossyScale()) * 0.5f;
    const Vec3 middle = t.drawnPosition() + t.drawnRotation() * (box->center() * t.lossyScale());
    body.radius = std::max(half.x, half.y);
    const float along = std::max(0.f, half.z - body.radius);
    const Vec3 forward = t.drawnRotation() * kForward;
    body.a = middle - forward * along;
    body.b = middle + forward * along;
    return true;
}

void CarChaseCamera::fitNearPlane(const ViewClearance::Body* body) {
    Camera* camera = camera_.get();
    if (!camera) return;
    float nearClip = std::min(sceneNear_, nearPlaneWithin(kViewBallRadius, camera->fovValue(), viewAspect(*camera, engine())));
    if (body && body->radius > 0.f) nearClip = std::min(nearClip, body->gap(transform().position()) * kBodyNearShare);
    camera->nearClip = std::max(nearClip, kNearestNearPlane);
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
