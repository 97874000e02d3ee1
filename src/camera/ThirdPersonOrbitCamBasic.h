// ThirdPersonOrbitCamBasic: the over-the-shoulder camera that follows the hero,
// turned by the look axes, pulled in when scenery would hide the hero, and easing
// its field of view, offsets and pitch limit towards what the movement behaviours ask.
// Scene fields:
//   player                 object: the hero (none: the camera stays where it is)
//   pivotOffset            metres, in the hero's yaw frame, (0, 1, 0)
//   camOffset              metres from the pivot, in the aim frame, (0.4, 0.5, -2)
//   smooth                 easing rate of the offsets, per second, 10
//   horizontalAimingSpeed  degrees of yaw per 1/60 s at full deflection, 6
//   verticalAimingSpeed    degrees of pitch per 1/60 s at full deflection, 6
//   maxVerticalAngle       default upper pitch limit, degrees, 30
//   minVerticalAngle       lower pitch limit, degrees, -60
//   XAxis, YAxis           axis names kept for the scene ("Analog X", "Analog Y");
//                          the turning reads "Mouse X" and "Mouse Y"
// The field of view it eases is the Camera's on the same object (60 without one).
// After the clear-view search and the easing it keeps the camera ball out of every
// wall between it and the hero (camera/ViewClearance.h), and brings that Camera's
// near plane (the scene's value at most) in to fit.
// It follows the hero where he is drawn (Transform::drawnPosition), so camera and
// hero move together at any frame rate.
#pragma once

#include <string>

#include "camera/ViewClearance.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Camera;
class Registry;

class ThirdPersonOrbitCamBasic : public Component {
public:
    Ref<Object> player;
    Vec3 pivotOffset{0.f, 1.f, 0.f};
    Vec3 camOffset{0.4f, 0.5f, -2.0f};
    float smooth = 10.f;
    float horizontalAimingSpeed = 6.f;
    float verticalAimingSpeed = 6.f;
    float maxVerticalAngle = 30.f;
    float minVerticalAngle = -60.f;
    std::string XAxis = "Analog X";
    std::string YAxis = "Analog Y";

    float GetH() const { return angleH; }
    void SetTargetOffsets(const Vec3& newPivotOffset, const Vec3& newCamOffset);
    void ResetTargetOffsets();
    void ResetYCamOffset();
    void SetYCamOffset(float y);
    void SetXCamOffset(float x);
    void SetFOV(float customFOV);
    void ResetFOV();
    void SetMaxVerticalAngle(float angle);
    void ResetMaxVerticalAngle();
    float GetCurrentPivotMagnitude(const Vec3& finalPivotOffset) const;
    bool ViewingPosCheck(const Vec3& checkPos, float deltaPlayerHeight);
    bool ReverseViewingPosCheck(const Vec3& checkPos, float deltaPlayerHeight, float maxDistance);
    bool DoubleViewingPosCheck(const Vec3& checkPos, float offset);

    // Read-outs for tests and scripts.
    float angleVValue() const { return angleV; }
    const Vec3& smoothCamOffsetValue() const { return smoothCamOffset; }
    const Vec3& targetCamOffsetValue() const { return targetCamOffset; }
    float targetFOVValue() const { return targetFOV; }
    float defaultFOVValue() const { return defaultFOV; }
    float targetMaxVerticalAngleValue() const { return targetMaxVerticalAngle; }
    // The camera offset the last clear-view search settled on.
    const Vec3& clearViewOffset() const { return clearOffset_; }

    static void reflect(Registry& registry);

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onLateUpdate(float dt) override;

private:
    // The creation step's placement; also run on the first frame when the hero
    // was assigned only after creation.
    void place();
    float fieldOfView() const;
    void setFieldOfView(float fov);
    float focusHeight() const;
    // The hero's capsule as drawn; false when he has none. No wall is nearer to the
    // middle of it than his radius.
    bool heroBody(ViewClearance::Body& body) const;
    void fitNearPlane(const ViewClearance::Body* body);

    float angleH = 0.f;
    float angleV = 0.f;
    Ref<Object> cam;
    Vec3 relCameraPos{0.f};
    float relCameraPosMag = 0.f;
    Vec3 smoothPivotOffset{0.f};
    Vec3 smoothCamOffset{0.f};
    Vec3 targetPivotOffset{0.f};
    Vec3 targetCamOffset{0.f};
    float defaultFOV = 60.f;
    float targetFOV = 60.f;
    float targetMaxVerticalAngle = 30.f;

    Ref<Camera> camera_;
    float sceneNear_ = 0.3f;
    ViewClearance clearance_;
    Vec3 clearOffset_{0.f};
    bool placed_ = false;
    bool reaim_ = false;
};

}  // namespace bp
