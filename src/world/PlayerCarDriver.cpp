#include "world/PlayerCarDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Registry.h"
#include "platform/physics/VehicleController.h"

namespace bp {

namespace {

// Below this speed (m/s) the car counts as standing, so the pedal drives it
// whichever way it points instead of braking.
constexpr float kRollingSpeed = 0.5f;

// The buttons are all or nothing, and the lock that swings a car round at walking
// pace spins it at 20 m/s: up to kFullLockSpeed they give full lock, and past it
// the lock they reach halves every kLockHalvingSpeed more (a third at 20 m/s).
constexpr float kFullLockSpeed = 4.f;
constexpr float kLockHalvingSpeed = 8.f;

float buttonLock(float speed) {
    const float over = std::max(0.f, std::fabs(speed) - kFullLockSpeed);
    return 1.f / (1.f + over / kLockHalvingSpeed);
}

}  // namespace

void PlayerCarDriver::onFixedUpdate(float dt) {
    VehicleController* car = getComponent<VehicleController>();
    if (!car) return;
    const Input& in = engine().input();

    const float pedal = std::clamp(in.axis("Vertical"), -1.f, 1.f);
    const float forward = car->speed();
    if (pedal < 0.f && forward > kRollingSpeed) {
        car->setThrottle(0.f);
        car->setBrake(-pedal);
    } else {
        car->setThrottle(pedal);
        car->setBrake(pedal > 0.f && forward < -kRollingSpeed ? pedal : 0.f);
    }

    const float horizontal = std::clamp(in.axis("Horizontal"), -1.f, 1.f);
    switch (controlType) {
        case 2:  // a steering wheel on screen: its angle is the wheels' angle
            car->setSteering(horizontal);
            break;
        case 3:
            car->setSteering(in.hasAccelerometer() && tiltFullLock > 0.f ? in.acceleration().x / tiltFullLock
                                                                          : horizontal);
            break;
        default: {
            // Buttons are all or nothing; the wheels swing over at steerSpeed.
            const float left = in.held("Left") || horizontal < -0.1f ? 1.f : 0.f;
            const float right = in.held("Right") || horizontal > 0.1f ? 1.f : 0.f;
            const float rate = car->maxSteerAngle > 0.f ? steerSpeed / car->maxSteerAngle : 1e6f;
            car->setSteering(moveTowards(car->steering(), (right - left) * buttonLock(forward), rate * dt));
            break;
        }
    }
}

void PlayerCarDriver::reflect(Registry& registry) {
    registry.add<PlayerCarDriver>("PlayerCarDriver")
        .field("controlType", &PlayerCarDriver::controlType)
        .field("steerSpeed", &PlayerCarDriver::steerSpeed)
        .field("tiltFullLock", &PlayerCarDriver::tiltFullLock);
}

}  // namespace bp
