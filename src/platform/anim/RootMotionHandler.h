// RootMotionHandler: implemented by a component (next to Component as a second base)
// that takes an animator's root motion instead of the transform, e.g. a body that
// turns it into a velocity so collisions still stop the character. The first such
// component on the animated object takes the motion; while it is disabled nobody
// does and the object stays put.
#pragma once

#include "platform/core/Math.h"

namespace bp {

class Animator;

class RootMotionHandler {
public:
    virtual ~RootMotionHandler() = default;

    // Called by the Animator; runs onAnimatorMove.
    void takeRootMotion(Animator& animator, const Vec3& velocity, const Vec3& delta, float dt) {
        onAnimatorMove(animator, velocity, delta, dt);
    }

protected:
    // Once an animation pass while the state drives root motion (a state with a
    // root speed, or a cross-fade out of one), with a zero velocity when it stands
    // still. Not called while paused, frozen or in a state without root motion
    // (flight, punches): Animator::rootMotionVelocity() then reads zero. `velocity`
    // is horizontal, in metres per second of game time; `delta` = velocity * dt is
    // what the animator would have added to the world position itself.
    virtual void onAnimatorMove(Animator& animator, const Vec3& velocity, const Vec3& delta, float dt) = 0;
};

}  // namespace bp
