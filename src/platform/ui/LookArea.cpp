#include "platform/ui/LookArea.h"

namespace bp {

Vec2 LookArea::takeFrameAxes() {
    const Vec2 axes = frameDrag_ * sensitivity;
    frameDrag_ = Vec2(0.f);
    return axes;
}

}  // namespace bp
