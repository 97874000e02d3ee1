// LookArea: a screen region (usually the right half) that turns finger drags into
// the look axes: each frame, the drag of the finger that went down on it, from the
// touch source.
//   sensitivity   axis units per reference pixel dragged in a frame; 1 is a full
//                 turn rate for the cameras. Default 0.05.
//   xAxis, yAxis  the axes written. Default "Mouse X", "Mouse Y" (up is positive).
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace bp {

class Registry;

class LookArea : public UiElement {
public:
    float sensitivity = 0.05f;
    std::string xAxis = "Mouse X";
    std::string yAxis = "Mouse Y";

    UiKind uiKind() const override { return UiKind::LookArea; }

    bool held() const { return held_; }
    void press() { held_ = true; }
    void release() { held_ = false; }
    // A finger movement in reference pixels (y up), taken into this frame's axes.
    void addDrag(Vec2 referencePixels) { frameDrag_ += referencePixels; }
    // This frame's axes; the drag starts again from zero.
    Vec2 takeFrameAxes();

    static void reflect(Registry& registry);

protected:
    void onDisable() override {
        held_ = false;
        frameDrag_ = Vec2(0.f);
    }

private:
    bool held_ = false;
    Vec2 frameDrag_{0.f};
};

}  // namespace bp
