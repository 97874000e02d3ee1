// VehicleController: a drivable car on ray-cast wheels, for the player's vehicle
// levels; its object needs a dynamic RigidBody (the chassis) and usually a box
// collider. The scene sets:
//   controlType (1 left/right buttons, 2 steering wheel, 3 device tilt; 1)
//   wheelPositions (metres in the car's own axes; four wheels at (+-0.8, 0, +-1.3));
//       wheels ahead of the centre (z > 0) steer, the others drive
//   wheelObjects (objects placed on the wheels after every step, in the same order; none)
//   wheelRadius (m, 0.35), suspensionRestLength (m, 0.3), suspensionStiffness (30),
//   suspensionDamping (4.4), suspensionCompression (2.3), frictionSlip (2),
//   rollInfluence (0.1), motorForce (N per driven wheel, 2000), brakeForce (60),
//   maxSteerAngle (degrees, 30), steerSpeed (degrees per second for buttons, 150),
//   maxSpeed (m/s, 25), tiltFullLock (g of sideways tilt for full lock, 0.5)
//
// It reads "Vertical" for throttle (negative brakes, then reverses) and, by control
// type, the steering: 1 the "Left"/"Right" buttons or a "Horizontal" axis taken as
// full left or right, easing at steerSpeed; 2 "Horizontal" as a wheel angle; 3 the
// accelerometer's sideways tilt where the device has one, else "Horizontal". The
// scene tags the player's car "playerCar".
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class PhysicsWorld;

namespace physics_detail {
struct VehicleSlot;
}

class VehicleController : public Component {
public:
    int controlType = 1;
    std::vector<Vec3> wheelPositions{{-0.8f, 0.f, 1.3f}, {0.8f, 0.f, 1.3f}, {-0.8f, 0.f, -1.3f}, {0.8f, 0.f, -1.3f}};
    std::vector<Ref<Object>> wheelObjects;
    float wheelRadius = 0.35f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 30.f;
    float suspensionDamping = 4.4f;
    float suspensionCompression = 2.3f;
    float frictionSlip = 2.f;
    float rollInfluence = 0.1f;
    float motorForce = 2000.f;
    float brakeForce = 60.f;
    float maxSteerAngle = 30.f;
    float steerSpeed = 150.f;
    float maxSpeed = 25.f;
    float tiltFullLock = 0.5f;

    ~VehicleController() override;

    // Forward speed in m/s (negative when reversing).
    float speed() const;
    // Steering now, -1 (full left) .. 1 (full right), and throttle -1 .. 1.
    float steering() { return steer_; }
    float throttle() { return throttle_; }
    int wheelCount() const;
    // Whether wheel i touched the ground in the last step.
    bool wheelOnGround(int i) const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;
    void onFixedUpdate(float dt) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::VehicleSlot* slot_ = nullptr;
    float steer_ = 0.f;
    float throttle_ = 0.f;
};

}  // namespace bp
