// PlayerCarDriver: drives the player's car from the player's controls; it sits
// beside the car's VehicleController (which does the physics) on the object the
// scene tags "playerCar", the tag vehicle damage tells the player's rams by. The
// scene sets:
//   controlType (1 left/right buttons, 2 steering wheel, 3 device tilt; 1)
//   steerSpeed (degrees per second the wheels swing at under the buttons, 150)
//   tiltFullLock (g of sideways tilt for full lock, 0.5)
//
// Every physics step it reads "Vertical" as the pedal: forwards drives; backwards
// brakes a car rolling forwards, then reverses it (and forwards brakes a car rolling
// backwards while it drives). By control type it steers: 1 the "Left"/"Right"
// buttons or a "Horizontal" axis taken as full left or right, easing at steerSpeed
// towards a lock that narrows as the car goes faster (full to 4 m/s, a third at 20);
// 2 "Horizontal" as the wheel's angle; 3 the accelerometer's sideways tilt where the
// device has one, else "Horizontal".
#pragma once

#include "platform/core/Component.h"

namespace bp {

class Registry;

class PlayerCarDriver : public Component {
public:
    int controlType = 1;
    float steerSpeed = 150.f;
    float tiltFullLock = 0.5f;

    static void reflect(Registry& registry);

protected:
    void onFixedUpdate(float dt) override;
};

}  // namespace bp
