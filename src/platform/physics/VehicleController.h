// VehicleController: a car on ray-cast wheels; its object needs a dynamic RigidBody
// (the chassis) and usually a box collider. It drives only as told: something else
// on the car (the player's driver, a traffic script) sets throttle, steering and
// brake before each physics step, and reads the speed back. The scene sets:
//   wheelPositions (metres in the car's own axes; four wheels at (+-0.8, 0, +-1.3));
//       wheels ahead of the centre (z > 0) steer, the others drive
//   wheelObjects (objects placed on the wheels after every step, in the same order; none)
//   wheelRadius (m, 0.35), suspensionRestLength (m, 0.3), suspensionStiffness (30),
//   suspensionDamping (4.4), suspensionCompression (2.3), frictionSlip (2),
//   rollInfluence (0.1), motorForce (N per driven wheel at full throttle, 2000),
//   brakeForce (at full brake, 60), maxSteerAngle (degrees at full lock, 30),
//   maxSpeed (m/s forwards or backwards past which the motor gives nothing, 25)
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
    float maxSpeed = 25.f;

    ~VehicleController() override;

    // Held until changed, each clamped: throttle -1 .. 1 (negative drives backwards),
    // steering -1 (full left) .. 1 (full right), brake 0 .. 1.
    void setThrottle(float throttle);
    void setSteering(float steering);
    void setBrake(float brake);
    // Non-const so that the registry can offer them to scripts as operations.
    float throttle() { return throttle_; }
    float steering() { return steer_; }
    float brake() { return brake_; }

    // Forward speed in m/s (negative when reversing).
    float speed() const;
    int wheelCount() const;
    // Whether wheel i touched the ground in the last step.
    bool wheelOnGround(int i) const;

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::VehicleSlot* slot_ = nullptr;
    float steer_ = 0.f;
    float throttle_ = 0.f;
    float brake_ = 0.f;
};

}  // namespace bp
