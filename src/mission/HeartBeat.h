// HeartBeat: the heart-monitor trace; it steps its object along its own axes, paused
// or not, and leaves a spark wherever it touches something, which
// lingers for 3 seconds of game time.
// Scene fields:
//   gpm        the scene's GamePlayManager; replaced at start by the first one found. Default none
//   speed      kept for the scene; the step does not use it. Default 2.0
//   x, y, z    the step taken in each 1/60 s of real time, metres along the object's own axes. Default 0, 0, 1
//   spark      template copied at every contact. Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class HeartBeat : public Component {
public:
    Ref<GamePlayManager> gpm;
    float speed = 2.f;
    float x = 0.f;
    float y = 0.f;
    float z = 1.f;
    Ref<Object> spark;

    static constexpr float kSparkLifeSec = 3.f;

    // Leaves one spark where the object is now; what a contact does.
    void emitSpark();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onContactBegin(const Contact& contact) override;
};

}  // namespace bp
