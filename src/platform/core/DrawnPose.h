// DrawnPose: where a simulated body is seen in this frame. Bodies move on the fixed
// 0.02 s physics step while frames come at their own rate, so a body drawn at its
// last step pose stands still in every frame that runs no step (every sixth frame
// at 60 fps) and jumps in the frames that run two. The physics world keeps each
// moving body's poses at its last two steps and, once a frame after the steps,
// writes here the pose between them at the clock's fixedAlpha. Transform's drawn*
// values read it for the body's object and everything beneath it; game logic keeps
// reading the simulated pose.
#pragma once

#include "platform/core/Math.h"

namespace bp {

struct DrawnPose {
    // The pose the last step left the object in. Game code that has moved the
    // object since is obeyed: a position or rotation that no longer matches is
    // drawn where the game put it.
    Vec3 stepPosition{0.f};
    Quat stepRotation{1.f, 0.f, 0.f, 0.f};
    // The pose drawn while the object is where the step left it.
    Vec3 position{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
};

}  // namespace bp
