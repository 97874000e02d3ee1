// TargetMarker: the HUD's reading of the direction arrow. The arrow turns towards its
// target, but from behind it is only a disc; this puts a ring over the target itself
// with how far it is, and when the target is off the screen (or behind the camera)
// an arrow at the screen's edge pointing round to it, with the distance beside it.
// It sits on a HUD object under the canvas and moves the elements it is given, each
// anchored at the canvas's bottom left (anchorMin = anchorMax = [0, 0]).
// Scene fields:
//   arrow         the direction arrow, whose MyLookAt target is shown. Default none
//                 (everything hidden); hidden too while the arrow is switched off
//   view          the camera the target is seen through. Default none (hidden)
//   from          the objects the distance is measured from: the first one active
//                 (the hero, else the car he drives). Default empty (the camera)
//   marker        the ring over the target; its children (the distance) move with it
//   markerText    holds the UiText (on it or beneath) for the distance under the ring
//   pointer       a UiImage "arrow" at the edge (and any beneath it: an outline),
//                 turned towards the target
//   pointerText   holds the UiText for the distance, kept just inside the pointer
//   raise         metres above the target's origin the ring floats. Default 2
//   edgeMargin    reference pixels between the pointer and the screen's sides and
//                 bottom; the ring counts as off screen within it. Default 70
//   topMargin     the same from the top, clear of the timer. Default 150
//   textInset     reference pixels from the pointer in to its distance. Default 80
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;
class UiImage;

class TargetMarker : public Component {
public:
    Ref<Object> arrow;
    Ref<Object> view;
    std::vector<Ref<Object>> from;
    Ref<Object> marker;
    Ref<Object> markerText;
    Ref<Object> pointer;
    Ref<Object> pointerText;
    float raise = 2.f;
    float edgeMargin = 70.f;
    float topMargin = 150.f;
    float textInset = 80.f;

    // Read-outs for tests and scripts: whole metres to the target (-1 with none shown),
    // and where the ring or pointer stands in reference pixels (y up) and which way
    // the pointer points (degrees, counter-clockwise from the right).
    int distanceShown() const { return shownMetres_; }
    bool markerShown() const { return markerShown_; }
    bool pointerShown() const { return pointerShown_; }
    float placedX() const { return placedAt_.x; }
    float placedY() const { return placedAt_.y; }
    float pointerAngle() const { return pointerAngle_; }

    static void reflect(Registry& registry);

protected:
    void onLateUpdate(float dt) override;
    void onDisable() override;

private:
    void hide();
    void showDistance(const Ref<Object>& text, int metres);

    int shownMetres_ = -1;
    bool markerShown_ = false;
    bool pointerShown_ = false;
    Vec2 placedAt_{0.f};
    float pointerAngle_ = 0.f;
    std::vector<UiImage*> images_;
};

}  // namespace bp
