/*
 * Hands out frame durations, holding a drawn one until next() takes it, so repeated peeks use at
 * most one random number.
 */
#include "platform/core/FrameClock.h"

#include <cmath>

namespace bp {

FrameClock::FrameClock(double fps, bool jitter, std::uint32_t seed)
    : nominalSec_(static_cast<float>(1.0 / fps)), jitter_(jitter), random_(seed) {}

float FrameClock::draw() {
    if (!jitter_) return nominalSec_;
    // Between half and twice the nominal, even in the exponent.
    return nominalSec_ * std::exp2(random_.range(-1.f, 1.f));
}

float FrameClock::peek() {
    if (!peeked_) {
        peekedSec_ = draw();
        peeked_ = true;
    }
    // Without jitter, a nominal set after the peek applies at once; a jittered draw stands.
    return jitter_ ? peekedSec_ : nominalSec_;
}

float FrameClock::next() {
    const float dt = peek();
    peeked_ = false;
    return dt;
}

}  // namespace bp
