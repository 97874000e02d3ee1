// The game clock. Game time advances by each frame's duration times the time
// scale; at scale 0 nothing that waits on game time moves.
#pragma once

#include <cstdint>

namespace bp {

struct Clock {
    static constexpr float kFixedStepSec = 0.02f;
    static constexpr int kMaxFixedStepsPerFrame = 8;
    // Repeated sums of a 1/60 s frame drift by far less than this; a wait of 0.4 s
    // must end on frame 24, not 25.
    static constexpr double kEpsilonSec = 1e-6;

    double now = 0.0;              // game seconds since the engine started
    double unscaledNow = 0.0;
    float deltaTime = 0.f;         // this frame's scaled duration (0.02 inside a physics step)
    float unscaledDeltaTime = 0.f;
    float timeScale = 1.f;
    std::uint64_t frame = 0;       // frames run so far; the current one while a frame runs
    std::uint64_t fixedStep = 0;   // physics steps run so far; the current one while a step runs
    double fixedAccumulator = 0.0;
    // How far this frame is past the last physics step, in steps (0 to 1): bodies
    // are drawn that far between their last two step poses (platform/core/DrawnPose.h).
    float fixedAlpha = 0.f;
    bool inPhysicsStep = false;
};

}  // namespace bp
