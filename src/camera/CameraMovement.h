// CameraMovement: a free-look camera for looking over a level. The arrow keys move
// it over the world, the scroll wheel raises it and carries it forward at once, and
// a drag of the primary pointer turns it (yaw without limit, pitch within minY..maxY).
// Movement is along the world's axes, not where the camera looks; the keys run on the
// scaled frame time, the wheel does not, and a drag turns it as far at any frame rate
// (not at all while paused). On a phone only the drag applies.
// Held down, fastKey multiplies the keys' and the wheel's movement by fastFactor: the
// level designer's quick way over the town, while the camera a player meets keeps
// its own pace.
// Scene fields:
//   minY, maxY     pitch limits of the accumulated drag, degrees. Default -45 and 45
//   sensX, sensY   degrees per unit of "Mouse X" / "Mouse Y" drag, times 1/60. Default 100
//   fastKey        the key that speeds it up while held, by its SDL name. Default
//                  "Left Shift"; empty for none
//   fastFactor     how many times faster. Default 8
// Private, registered for scripts:
//   speed          arrow-key speed, metres per second. Default 2
//   zoomSpeed      metres per unit of "Mouse ScrollWheel". Default 2
//   rotationX      accumulated yaw, degrees, unbounded. Starts at 0
//   rotationY      accumulated pitch, degrees. Starts at 0
// The scene's own turn of the camera holds until the first drag, which replaces it.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace bp {

class Registry;

class CameraMovement : public Component {
public:
    float minY = -45.f;
    float maxY = 45.f;
    float sensX = 100.f;
    float sensY = 100.f;
    std::string fastKey = "Left Shift";
    float fastFactor = 8.f;

    float rotationXValue() const { return rotationX; }
    float rotationYValue() const { return rotationY; }

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;

private:
    float speed = 2.f;
    float zoomSpeed = 2.f;
    float rotationY = 0.f;
    float rotationX = 0.f;
};

}  // namespace bp
