// FrameClock: the frame durations of a run played at a set rate of game time (scripts,
// the autopilot, counted runs) rather than by the wall clock. Each frame lasts 1/fps;
// with jitter each is drawn from the clock's own seeded numbers between half and twice
// that, evenly in its ratio to the nominal (so a frame as often runs 1.5 times long as
// 1.5 times short), which is the uneven clock a phone under load gives. The physics
// keeps its fixed step whatever the frames (Engine::runFrame).
#pragma once

#include <cstdint>

#include "platform/core/Random.h"

namespace bp {

class FrameClock {
public:
    static constexpr double kDefaultFps = 60.0;
    // The rates a run may ask for: below 10 a frame is longer than half the physics'
    // catch-up allowance, above 1000 frames are far shorter than any display's.
    static constexpr double kLowestFps = 10.0;
    static constexpr double kHighestFps = 1000.0;

    explicit FrameClock(double fps = kDefaultFps, bool jitter = false, std::uint32_t seed = 1);

    // The next frame's duration, taken; peek() shows it without taking it.
    float next();
    float peek();

    void setFrameSec(float nominalSec) { nominalSec_ = nominalSec; }
    float frameSec() const { return nominalSec_; }
    void setJitter(bool on) { jitter_ = on; }
    bool jitter() const { return jitter_; }

private:
    float draw();

    float nominalSec_;
    bool jitter_;
    Random random_;
    bool peeked_ = false;
    float peekedSec_ = 0.f;
};

}  // namespace bp
