// MoveBehaviour: the hero's default movement, walking, running, sprinting and
// jumping: it turns the hero towards the joystick direction relative to the camera,
// drives the animator float "Speed" whose root motion moves him, and does the jump.
// Scene fields:
//   walkSpeed           lower bound of the speed factor, 0.15
//   runSpeed            upper bound of the speed factor and its start value, 1.0
//   sprintSpeed         "Speed" while sprinting; also a factor of the in-air push, 2.0
//   speedDampTime       damping of "Speed", seconds, 0.1
//   jumpButton          virtual button that means jump, "Jump"
//   jumpHeight          metres, for the take-off speed, 1.5
//   jumpIntertialForce  factor of the forward push while airborne, 10
//   stepHeight          metres a kerb or step may rise above the feet and still be
//                       walked onto without a jump, 0.25
// The object needs a BasicBehaviour, a RigidBody, a CapsuleCollider (whose
// frictions the jump writes) and an Animator with "Speed", "Jump" and "Grounded".
// It takes the animator's root motion as the body's horizontal velocity while it
// is in charge, so walls stop the walk; in a jump the animation's motion (none
// for the jump clip) is the horizontal speed each frame, on top of which the
// in-air push adds one physics step's worth. A jump ends on the ground once the
// hero falls; one that never left it (a standing jump, or a body at rest that did
// not move) ends when its pose has played, so no order of presses leaves the walk
// locked in the jump. A step up to stepHeight across the walk (a kerb, a stair) lifts
// the hero onto it over a few physics steps: the capsule's round foot alone rides only
// over a few centimetres, and a player expects to walk from the road onto the pavement.
#pragma once

#include <cstdint>

#include <optional>
#include <string>

#include "actors/GenericBehaviour.h"
#include "platform/anim/RootMotionHandler.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class MoveBehaviour : public GenericBehaviour, public RootMotionHandler {
public:
    float walkSpeed = 0.15f;
    float runSpeed = 1.0f;
    float sprintSpeed = 2.0f;
    float speedDampTime = 0.1f;
    std::string jumpButton = "Jump";
    float jumpHeight = 1.5f;
    float jumpIntertialForce = 10.f;
    float stepHeight = 0.25f;

    void MovementManagement(float horizontal, float vertical);
    Vec3 Rotating(float horizontal, float vertical);
    void JumpManagement();

    // State read by tests and scripts.
    float speedValue() const { return speed; }
    float speedSeekerValue() const { return speedSeeker; }
    bool jumpRequested() const { return jump; }
    bool collidingNow() const { return isColliding; }
    bool steppingUp() const { return stepping_; }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onLocalFixedUpdate() override;
    void onLocalLateUpdate() override;
    void onContactStay(const Contact& contact) override;
    void onContactEnd(const Contact& contact) override;
    void onAnimatorMove(Animator& animator, const Vec3& velocity, const Vec3& delta, float dt) override;

private:
    void setFrictions(float friction);
    // A step within stepHeight just ahead along `direction`; its top's height, or a
    // negative value when there is none (flat ground, a slope, a wall, no room on top).
    std::optional<float> stepAhead(const Vec3& direction, float reach) const;
    float feetY() const;
    void StepManagement();
    void restartStepVelocity();
    Vec3 gravity() const;

    float speed = 0.f;
    float speedSeeker = 0.f;
    int jumpBool = 0;
    int groundedBool = 0;
    bool jump = false;
    bool isColliding = false;
    int jumpSteps_ = 0;  // physics steps since the jump began
    bool stepping_ = false;  // climbing onto a step
    float stepTopY_ = 0.f;   // world height of its top
    int stepSteps_ = 0;      // physics steps the climb may still take
    // The walk's velocity from the last animation pass and the frame it came in, and
    // the frame of the last physics step: a frame with more than one step (a slow
    // device) starts each of them from the walk's own velocity, as a frame of one does.
    Vec3 walkVelocity_{0.f};
    std::uint64_t walkFrame_ = ~std::uint64_t{0};
    std::uint64_t stepFrame_ = 0;
};

}  // namespace bp
