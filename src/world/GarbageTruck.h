// GarbageTruck: the timed errand of a garbage truck. Its hooks lift a trash can
// (animator flag "isPick"), drop it 7 s later ("isDrop"), the view fades 7 s after
// that and the return step, 1.3 s on, gives play back and ends the level, opens its
// next point or simply goes on, by level. Its civilian can be sent back along his
// path and removed; traffic that runs into the truck costs 3 s of mission time.
// Scene fields:
//   gpm              the scene's GamePlayManager (mainCam, mainCanvas, player, time). Default none
//   civilian         the errand's civilian: an Animator ("isIdle", "isWalking") and a MyWayPoint. Default none
//   trashCan         the can, hung under `hooks` while the truck works it. Default none
//   hooks            the truck's lifting hooks. Default none
//   garbage          the garbage, cleared at the return step. Default none
//   nextDestination  the next point, opened after a first errand on levels 4 and up. Default none
// The truck's own object carries the Animator with "isPick" and "isDrop".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class GarbageTruck : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<Object> civilian;
    Ref<Object> trashCan;
    Ref<Object> hooks;
    Ref<Object> garbage;
    Ref<Object> nextDestination;

    // Seconds of mission time a traffic vehicle's knock costs.
    static constexpr float kTrafficPenaltySec = 3.f;

    void pickUpGarbage();
    void dropGarbage();
    void startFade();
    void returnToGame();
    void Complete();
    void Fail();
    void CivilianReturn();
    void CivilianReturn2();
    void CivilianReturn3();

    static void reflect(Registry& registry);

protected:
    void onContactBegin(const Contact& contact) override;
};

}  // namespace bp
