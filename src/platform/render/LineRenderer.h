// LineRenderer: a straight band between two points, facing the camera (a gun's shot,
// a laser, a tether). It shows while the component is enabled and its object is
// active. Fields the scene sets:
//   start, end      the two points, [0, 0, 0] and [0, 0, 1]; world positions, or the
//                   object's own space when useWorldSpace is false
//   width           metres, 0.05
//   color           sRGB colour with alpha, [1, 1, 1, 1]
//   intensity       brightness multiplier; above 1 it glows through the bloom, 1
//   useWorldSpace   true
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bp {

class Registry;

class LineRenderer : public Component {
public:
    Vec3 start{0.f, 0.f, 0.f};
    Vec3 end{0.f, 0.f, 1.f};
    float width = 0.05f;
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    bool useWorldSpace = true;

    static void reflect(Registry& r);

    // Point 0 is start, point 1 is end; other indexes are ignored.
    void setPosition(int index, const Vec3& p);
    Vec3 position(int index) const { return index == 0 ? start : end; }
    // Both ends in world space, as drawn.
    Vec3 worldStart() const;
    Vec3 worldEnd() const;
    // Shown and hidden the way a shot effect does it.
    void show() { setEnabled(true); }
    void hide() { setEnabled(false); }

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace bp
