#include "camera/ThirdPersonOrbitCamBasic.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace bp {

namespace {
// Both sight lines stop half a metre short of the camera's rest distance, so the
// hero's own shoulders never count as a wall.
constexpr float kSightShortfall = 0.5f;
// The clear-view search walks the camera in by this much per try.
constexpr float kPullInStep = 0.5f;
// Without a capsule on the hero the sight lines aim at chest height.
constexpr float kFallbackFocusHeight = 1.f;
// The near plane keeps within this share of the gap to the hero's capsule: his cape
// and elbows stand a little out of it.
constexpr float kHeroNearShare = 0.7f;
}  // namespace

void ThirdPersonOrbitCamBasic::onCreate() {
    cam = &object();
    camera_ = getComponent<Camera>();
    if (camera_) sceneNear_ = camera_->nearClip;
    if (player) place();
}

// Level set-up turns the hero to his start marker after the camera was created, and a
// cut-scene or a driven car hands the view back long after; each time the camera comes
// on it turns to look the way the hero faces then.
void ThirdPersonOrbitCamBasic::onEnable() {
    reaim_ = true;
    clearance_.reset();
}

void ThirdPersonOrbitCamBasic::place() {
    placed_ = true;
    const Vec3 hero = player->transform().position();
    transform().setPosition(hero + pivotOffset + camOffset);
    transform().setRotation(Quat(1.f, 0.f, 0.f, 0.f));

    relCameraPos = transform().position() - hero;
    relCameraPosMag = glm::length(relCameraPos) - kSightShortfall;

    smoothPivotOffset = pivotOffset;
    smoothCamOffset = camOffset;
    defaultFOV = fieldOfView();
    angleH = player->transform().eulerAngles().y;

    targetPivotOffset = pivotOffset;
    targetCamOffset = camOffset;
    targetFOV = defaultFOV;
    targetMaxVerticalAngle = maxVerticalAngle;
    clearOffset_ = camOffset;
}

void ThirdPersonOrbitCamBasic::onLateUpdate(float dt) {
    if (!player) return;
    if (!placed_) place();
    if (reaim_) {
        angleH = player->transform().eulerAngles().y;
        reaim_ = false;
    }
    const Input& in = engine().input();
    // At most a full deflection's turn in each 1/60 s of the frame: a stick held over
    // comes in as its share of the frame (InputSystem), and the fastest drag turns the
    // view no faster on a fast phone than on a slow one.
    const float most = engine().clock().unscaledDeltaTime * 60.f;
    angleH += std::clamp(in.axis("Mouse X"), -most, most) * horizontalAimingSpeed;
    angleV += std::clamp(in.axis("Mouse Y"), -most, most) * verticalAimingSpeed;
    // A pitch limit below the lower one (a scene typo) must not make clamp misbehave.
    angleV = std::clamp(angleV, minVerticalAngle, std::max(minVerticalAngle, targetMaxVerticalAngle));

    const Quat camYRotation = quatFromEuler(Vec3(0.f, angleH, 0.f));
    const Quat aimRotation = quatFromEuler(Vec3(-angleV, angleH, 0.f));
    transform().setRotation(aimRotation);

    // Both easings were tuned as shares per frame at 60 frames a second; taken per
    // frame as they stand they would ease faster on a slow phone than on a fast one.
    setFieldOfView(lerpClamped(fieldOfView(), targetFOV, easeShare(1.f / 60.f, dt)));

    // The hero as drawn, between his last two physics steps: following the
    // simulated pose would move the camera in the same uneven steps the
    // interpolation takes out of the hero, and shake the whole picture.
    const Vec3 hero = player->transform().drawnPosition();
    const Vec3 baseTempPosition = hero + camYRotation * targetPivotOffset;
    Vec3 noCollisionOffset = targetCamOffset;
    if (targetCamOffset.z <= 0.f) {
        for (float zOffset = targetCamOffset.z; zOffset <= 0.f; zOffset += kPullInStep) {
            noCollisionOffset.z = zOffset;
            if (DoubleViewingPosCheck(baseTempPosition + aimRotation * noCollisionOffset, std::abs(zOffset)) ||
                zOffset == 0.f)
                break;
        }
    }
    clearOffset_ = noCollisionOffset;

    const float t = easeShare(smooth / 60.f, dt);
    smoothPivotOffset = lerpClamped(smoothPivotOffset, targetPivotOffset, t);
    smoothCamOffset = lerpClamped(smoothCamOffset, noCollisionOffset, t);
    const Vec3 pivot = hero + camYRotation * smoothPivotOffset;

    // The sight lines above are thin and stop short: a wall beside the shoulder or
    // closer than the search's half-metre steps still ends up on screen. The camera
    // ball is carried out from the middle of the hero, up to the pivot, over the
    // shoulder and back to where the offsets put it, and stops in front of any wall.
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world) {
        transform().setPosition(pivot + aimRotation * smoothCamOffset);
        return;
    }
    ViewClearance::Body body;
    const bool hasBody = heroBody(body);
    const Vec3 middle = hasBody ? (body.a + body.b) * 0.5f : hero + kUp * kFallbackFocusHeight;
    const Vec3 side = aimRotation * Vec3(smoothCamOffset.x, smoothCamOffset.y, 0.f);
    const Vec3 back = aimRotation * Vec3(0.f, 0.f, smoothCamOffset.z);
    const Vec3 overShoulder[] = {middle, pivot, pivot + side, pivot + side + back};
    // Over the other shoulder, for when the wall is at this one and at his back.
    const Vec3 mirrored = aimRotation * Vec3(-smoothCamOffset.x, smoothCamOffset.y, 0.f);
    const Vec3 overOther[] = {middle, pivot, pivot + mirrored, pivot + mirrored + back};
    const ViewClearance::Path path{overShoulder, std::size(overShoulder), 2};
    const ViewClearance::Path other{overOther, std::size(overOther), 2};
    transform().setPosition(clearance_.place(*world, path, player.get(), hasBody ? &body : nullptr, dt, smooth, &other));
    fitNearPlane(hasBody ? &body : nullptr);
}

bool ThirdPersonOrbitCamBasic::heroBody(ViewClearance::Body& body) const {
    const auto* capsule = player->getComponent<CapsuleCollider>();
    if (!capsule) return false;
    const Transform& t = player->transform();
    Vec3 axis(0.f);
    axis[capsule->axis()] = 1.f;
    axis = t.drawnRotation() * axis;
    const Vec3 middle = t.drawnPosition() + t.drawnRotation() * (capsule->center() * t.lossyScale());
    const float half = std::max(0.f, capsule->scaledHeight() * 0.5f - capsule->scaledRadius());
    body.a = middle - axis * half;
    body.b = middle + axis * half;
    body.radius = capsule->scaledRadius();
    return true;
}

// The near plane fits inside the camera ball, and stops short of the hero's body when
// the camera has been pushed up against him.
void ThirdPersonOrbitCamBasic::fitNearPlane(const ViewClearance::Body* body) {
    if (!camera_) return;
    float nearClip = std::min(sceneNear_, nearPlaneWithin(kViewBallRadius, camera_->fovValue(), viewAspect(*camera_, engine())));
    if (body) nearClip = std::min(nearClip, body->gap(transform().position()) * kHeroNearShare);
    camera_->nearClip = std::max(nearClip, kNearestNearPlane);
}

void ThirdPersonOrbitCamBasic::onDisable() {
    // The chase camera on the same object starts from the scene's near plane.
    if (camera_) camera_->nearClip = sceneNear_;
    clearance_.reset();
}

void ThirdPersonOrbitCamBasic::SetTargetOffsets(const Vec3& newPivotOffset, const Vec3& newCamOffset) {
    targetPivotOffset = newPivotOffset;
    targetCamOffset = newCamOffset;
}

void ThirdPersonOrbitCamBasic::ResetTargetOffsets() {
    targetPivotOffset = pivotOffset;
    targetCamOffset = camOffset;
}

void ThirdPersonOrbitCamBasic::ResetYCamOffset() { targetCamOffset.y = camOffset.y; }
void ThirdPersonOrbitCamBasic::SetYCamOffset(float y) { targetCamOffset.y = y; }
void ThirdPersonOrbitCamBasic::SetXCamOffset(float x) { targetCamOffset.x = x; }
void ThirdPersonOrbitCamBasic::SetFOV(float customFOV) { targetFOV = customFOV; }
void ThirdPersonOrbitCamBasic::ResetFOV() { targetFOV = defaultFOV; }
void ThirdPersonOrbitCamBasic::SetMaxVerticalAngle(float angle) { targetMaxVerticalAngle = angle; }
void ThirdPersonOrbitCamBasic::ResetMaxVerticalAngle() { targetMaxVerticalAngle = maxVerticalAngle; }

float ThirdPersonOrbitCamBasic::GetCurrentPivotMagnitude(const Vec3& finalPivotOffset) const {
    return glm::length(finalPivotOffset - smoothPivotOffset);
}

bool ThirdPersonOrbitCamBasic::DoubleViewingPosCheck(const Vec3& checkPos, float offset) {
    const float playerFocusHeight = focusHeight();
    return ViewingPosCheck(checkPos, playerFocusHeight) && ReverseViewingPosCheck(checkPos, playerFocusHeight, offset);
}

bool ThirdPersonOrbitCamBasic::ViewingPosCheck(const Vec3& checkPos, float deltaPlayerHeight) {
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world || !player) return true;
    const Vec3 target = player->transform().drawnPosition() + kUp * deltaPlayerHeight;
    const Vec3 dir = target - checkPos;
    if (glm::length(dir) < 1e-6f) return true;
    // Triggers are left out of the cast itself, so a mission volume in front of a
    // wall neither pulls the camera in nor hides the wall behind it.
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = player.get();
    RaycastHit hit;
    return !world->raycast(checkPos, dir, relCameraPosMag, hit, q);
}

bool ThirdPersonOrbitCamBasic::ReverseViewingPosCheck(const Vec3& checkPos, float deltaPlayerHeight,
                                                      float maxDistance) {
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world || !player) return true;
    const Vec3 hero = player->transform().drawnPosition();
    const Vec3 origin = hero + kUp * deltaPlayerHeight;
    const Vec3 dir = checkPos - hero;
    if (glm::length(dir) < 1e-6f || maxDistance <= 0.f) return true;
    QueryOptions q;
    q.includeTriggers = false;
    q.ignore = player.get();
    RaycastHit hit;
    if (!world->raycast(origin, dir, maxDistance, hit, q)) return true;
    // The camera's own collider, if it has one, is no obstacle to itself.
    return hit.object && (hit.object == &object() || hit.object->isDescendantOf(object()));
}

float ThirdPersonOrbitCamBasic::focusHeight() const {
    if (player)
        if (const auto* capsule = player->getComponent<CapsuleCollider>()) return capsule->height() * 0.5f;
    return kFallbackFocusHeight;
}

float ThirdPersonOrbitCamBasic::fieldOfView() const { return camera_ ? camera_->fieldOfView : defaultFOV; }

void ThirdPersonOrbitCamBasic::setFieldOfView(float fov) {
    if (camera_) camera_->fieldOfView = fov;
}

void ThirdPersonOrbitCamBasic::reflect(Registry& r) {
    using T = ThirdPersonOrbitCamBasic;
    r.add<T>("ThirdPersonOrbitCamBasic")
        .field("player", &T::player)
        .field("pivotOffset", &T::pivotOffset)
        .field("camOffset", &T::camOffset)
        .field("smooth", &T::smooth)
        .field("horizontalAimingSpeed", &T::horizontalAimingSpeed)
        .field("verticalAimingSpeed", &T::verticalAimingSpeed)
        .field("maxVerticalAngle", &T::maxVerticalAngle)
        .field("minVerticalAngle", &T::minVerticalAngle)
        .field("XAxis", &T::XAxis)
        .field("YAxis", &T::YAxis)
        .field("angleH", &T::angleH)
        .field("angleV", &T::angleV)
        .field("cam", &T::cam)
        .field("relCameraPos", &T::relCameraPos)
        .field("relCameraPosMag", &T::relCameraPosMag)
        .field("smoothPivotOffset", &T::smoothPivotOffset)
        .field("smoothCamOffset", &T::smoothCamOffset)
        .field("targetPivotOffset", &T::targetPivotOffset)
        .field("targetCamOffset", &T::targetCamOffset)
        .field("defaultFOV", &T::defaultFOV)
        .field("targetFOV", &T::targetFOV)
        .field("targetMaxVerticalAngle", &T::targetMaxVerticalAngle)
        .op("GetH", &T::GetH)
        .op("ResetTargetOffsets", &T::ResetTargetOffsets)
        .op("ResetYCamOffset", &T::ResetYCamOffset)
        .op("SetYCamOffset", &T::SetYCamOffset)
        .op("SetXCamOffset", &T::SetXCamOffset)
        .op("SetFOV", &T::SetFOV)
        .op("ResetFOV", &T::ResetFOV)
        .op("SetMaxVerticalAngle", &T::SetMaxVerticalAngle)
        .op("ResetMaxVerticalAngle", &T::ResetMaxVerticalAngle);
}

}  // namespace bp
