// FreeLookSwitch: a level designer's key that switches the free-look camera (an
// object with a Camera drawn over the game's and a CameraMovement) on and off in the
// window. Switched on, the camera is put above and behind `follow`, looking at it, so
// the level around the hero is in view; the arrow keys, the wheel and a drag take it
// from there. Players never need it; it answers no on-screen control.
// Scene fields:
//   freeLookCamera   the free-look camera object, kept inactive until the key. Default none
//   follow           where the camera starts from (the hero). Default none (it starts where it was)
//   offset           start position from `follow`, world metres. Default (0, 30, -30)
//   key              the key, by its SDL name. Default "F2"
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class FreeLookSwitch : public Component {
public:
    Ref<Object> freeLookCamera;
    Ref<Object> follow;
    Vec3 offset{0.f, 30.f, -30.f};
    std::string key = "F2";

    void toggleFreeLook();

    static void reflect(Registry& registry);

protected:
    void onUpdate(float dt) override;
};

}  // namespace bp
