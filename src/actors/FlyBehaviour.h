// FlyBehaviour: the hero's flight, toggled by the fly button: without gravity he is
// pushed along the camera's full facing, lies along the flight path when moving
// and stands up when hovering, with one set of thrust effects flying alone and
// another carrying a patient.
// Scene fields:
//   flyButton            virtual button that toggles flight, "Fly"
//   flySpeed             base thrust factor (acceleration flySpeed x 100 m/s^2), 4.0
//   sprintFactor         thrust multiplier while sprinting, 2.0
//   flyMaxVerticalAngle  camera pitch limit asked for while flying, degrees, 60
//   thurstEffect         objects: [0], [1] flying alone, [2], [3] with a patient
// The object needs a BasicBehaviour (whose camera carries ThirdPersonOrbitCamBasic),
// a RigidBody, a CapsuleCollider (its axis is laid down and stood up) and an
// Animator with the flag "Fly". As with a body driven by its animation, each
// frame in flight starts again from the animation's own motion (none for the
// flight clips), so the thrust gives one physics step's worth of speed: 8 m/s
// cruising and 16 m/s sprinting with the initial values, and hovering stops.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

#include "actors/GenericBehaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class CapsuleCollider;
class Registry;

class FlyBehaviour : public GenericBehaviour {
public:
    std::string flyButton = "Fly";
    float flySpeed = 4.0f;
    float sprintFactor = 2.0f;
    float flyMaxVerticalAngle = 60.f;
    std::vector<Ref<Object>> thurstEffect;

    // Capsule axes: standing, and lying along the flight path.
    static constexpr int kVerticalAxis = 1;
    static constexpr int kForwardAxis = 2;
    // Acceleration per unit of flySpeed.
    static constexpr float kThrustScale = 100.f;

    void FlyManagement(float horizontal, float vertical);
    Vec3 Rotating(float horizontal, float vertical);

    bool flying() const { return fly; }
    // The acceleration factor the next physics step pushes with.
    float thrustFactor() const;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onLocalFixedUpdate() override;
    void onLocalLateUpdate() override;
    void onOverride() override;

private:
    void setEffects(bool patientSet, bool active);
    void setColliderAxis(int axis);

    int flyBool = 0;
    bool fly = false;
    Ref<CapsuleCollider> col;
    // The frame of the last physics step in charge: a later step in the same frame
    // starts from rest, as the after-frame reset leaves each step of a faster device.
    std::uint64_t stepFrame_ = 0;
};

}  // namespace bp
