// CarChaseCamera: the view from behind a car the player drives. While its target is
// active in the hierarchy it keeps the hero's orbit camera on the same object switched
// off and eases the camera to a spot behind and above the car's heading, looking a
// little ahead of it; when the target is gone or switched off (another level, free
// roam) it hands the view back to the orbit camera.
// Scene fields:
//   target      the car. Default none (the camera is left alone)
//   distance    metres behind the car, 7.5
//   height      metres above it, 2.8
//   lookHeight  metres above the car's origin the camera aims at, 1.2
//   lookAhead   metres ahead of the car the camera aims at, 4
//   smooth      easing rate of the position, per second, 6
// Walls between the car and that spot pull the camera in front of them
// (camera/ViewClearance.h), and the Camera's near plane comes in to fit.
#pragma once

#include "camera/ViewClearance.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Camera;
class Registry;

class CarChaseCamera : public Component {
public:
    Ref<Object> target;
    float distance = 7.5f;
    float height = 2.8f;
    float lookHeight = 1.2f;
    float lookAhead = 4.f;
    float smooth = 6.f;

    bool following() const { return following_; }

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
    void onLateUpdate(float dt) override;

private:
    void setOrbitEnabled(bool enabled);
    bool carBody(const Object& car, ViewClearance::Body& body) const;
    void fitNearPlane(const ViewClearance::Body* body);
    bool following_ = false;
    bool placed_ = false;
    Vec3 eased_{0.f};
    Ref<Camera> camera_;
    float sceneNear_ = 0.3f;
    ViewClearance clearance_;
};

}  // namespace bp
