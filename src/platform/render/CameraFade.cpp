#include "platform/render/CameraFade.h"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {
float clampOpacity(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
}  // namespace

float CameraFade::valueAt(double t) const {
    if (!fading_) return opacity_;
    const double k = std::clamp((t - start_) / static_cast<double>(durationSec_), 0.0, 1.0);
    return from_ + (to_ - from_) * static_cast<float>(k);
}

void CameraFade::fadeTo(float opacity, float seconds) {
    const float from = valueAt(now_);
    to_ = clampOpacity(opacity);
    if (!(seconds > 0.f) || !std::isfinite(seconds)) {
        opacity_ = to_;
        fading_ = false;
        return;
    }
    from_ = from;
    opacity_ = from;
    start_ = now_;
    durationSec_ = seconds;
    fading_ = true;
}

void CameraFade::reset() {
    opacity_ = from_ = to_ = 0.f;
    fading_ = false;
}

void CameraFade::advance(double nowSec) {
    now_ = nowSec;
    if (!fading_) return;
    // Sums of 1/60 s frames land a hair short of the exact end; a microsecond of
    // slack keeps a 1.5 s fade from needing a 91st frame.
    if (now_ + 1e-6 >= start_ + durationSec_) {
        opacity_ = to_;
        fading_ = false;
        return;
    }
    opacity_ = valueAt(now_);
}

}  // namespace bp
