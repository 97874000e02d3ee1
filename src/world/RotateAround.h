// RotateAround: circles its object about a vertical axis through a point, turning
// 20 x speedMod degrees per second of game time (one circle in 1.8 s at the default);
// its position and its facing turn together. The centre is taken from `target` when
// the component starts; moving the target later does not move the circle.
// Scene fields:
//   target     object whose position is the centre. Default none (the centre stays at `point`)
//   speedMod   speed factor. Default 10
//   point      the centre, world metres. Default (0, 0, 0); replaced at start from `target`
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;

class RotateAround : public Component {
public:
    Ref<Object> target;
    float speedMod = 10.f;
    Vec3 point{0.f};

    static constexpr float kDegreesPerSecond = 20.f;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
};

}  // namespace bp
