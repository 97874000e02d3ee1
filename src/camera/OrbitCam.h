// OrbitCam: circles a target at a fixed distance under drags: sideways spins the
// camera round the target (yaw, unbounded), up and down tilts it between the pitch
// limits. A drag gives it a spin that carries on after the finger lifts and dies
// away, so the view coasts to a stop. It runs after every per-frame step, so it
// sees the target where it has moved to in the same frame.
// Scene fields:
//   target      object orbited; while unset the camera neither moves nor reads input
//   distance    orbit radius, metres. Default 5
//   xSpeed      spin per unit of "Mouse X" (degrees per 1/60 s added, times 0.02). Default 120
//   ySpeed      tilt per unit of "Mouse Y", likewise. Default 120
//   yMinLimit   lowest pitch, degrees (below the target, looking up). Default -20
//   yMaxLimit   highest pitch, degrees (looking down). Default 80
//   smoothTime  how fast the spin dies away, per second. Default 2
// Private, registered for scripts: rotationYAxis, rotationXAxis (yaw and pitch,
// degrees), velocityX, velocityY (degrees per 1/60 s).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class OrbitCam : public Component {
public:
    Ref<Object> target;
    float distance = 5.f;
    float xSpeed = 120.f;
    float ySpeed = 120.f;
    float yMinLimit = -20.f;
    float yMaxLimit = 80.f;
    float smoothTime = 2.f;

    static float ClampAngle(float angle, float min, float max);
    // Yaw about the target so far, degrees (unbounded).
    float yaw() const { return rotationYAxis; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onLateUpdate(float dt) override;

private:
    float rotationYAxis = 0.f;
    float rotationXAxis = 0.f;
    float velocityX = 0.f;
    float velocityY = 0.f;
};

}  // namespace bp
