/*
 * Gathers finger drags between reads and scales them into look axes.
 */
#include "platform/ui/LookArea.h"

#include "platform/core/Registry.h"

namespace bp {

Vec2 LookArea::takeFrameAxes() {
    const Vec2 axes = frameDrag_ * sensitivity;
    // Cleared on reading, so each drag counts once: 10 pixels at 0.05 give 0.5, then 0.
    frameDrag_ = Vec2(0.f);
    return axes;
}

void LookArea::reflect(Registry& registry) {
    registry.add<LookArea>("LookArea")
        .field("sensitivity", &LookArea::sensitivity)
        .field("xAxis", &LookArea::xAxis)
        .field("yAxis", &LookArea::yAxis);
}

}  // namespace bp
