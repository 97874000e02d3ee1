// DestinationPoint: a trigger volume of a mission level that moves the mission on
// when the right thing enters it: the impact that ends an opening cut-scene, the
// pick-up of the injured civilian, the hospital drop-off, and water that fails the
// level on contact. What it does is decided by two tags alone, its own and the
// entering object's (the dispatch table in DestinationPoint.cpp). A point that starts
// turns the direction arrows towards itself, unless it is a "Water", "Heli" or
// "Player" point. The "basket", "sno" and "fire" points hold the hero and fade the
// view; 1.3 s on, with the view black, their scene (showScene2, 3, 4) gives play
// back: the hero's body is his again, a patient he carries is handed over, and
// `sceneToShow` and `nextDestination` come on (free roam's rescues end this way).
// Scene fields:
//   gpm                the scene's GamePlayManager. Default none
//   nextDestination    object switched on when this point's step is done. Default none
//   sceneToShow        cut-scene set shown by an "Enemy" point struck by "sno". Default none
//   patient            injured civilian shown in the same case. Default none
//   updateCheck        drive forward by itself at 10 m/s along its own forward axis. Default false
//   oneTimeCheck       set once a "Water" point has failed the level. Default false
//   completeTimeCheck  set once Complete has finished the level. Default false
//   explosion          explosion effect shown by an "Enemy" point struck by "sno". Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class DestinationPoint : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<Object> nextDestination;
    Ref<Object> sceneToShow;
    Ref<Object> patient;
    bool updateCheck = false;
    bool oneTimeCheck = false;
    bool completeTimeCheck = false;
    Ref<Object> explosion;

    // The prompt of the pick-up.
    static constexpr const char* kDropPrompt = "Now Drop the Injured Civilian to Hospital!";
    // Speed of a point that drives itself (updateCheck), metres per second.
    static constexpr float kDriveSpeed = 10.f;

    void startFade();
    void resumeGame();
    void Complete();
    void returnToGame();
    void Fail();
    // The scenes behind the fades of the "basket", "sno" and "fire" points.
    void showScene2() { showScene(); }
    void showScene3() { showScene(); }
    void showScene4() { showScene(); }

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onContactBegin(const Contact& contact) override;
    void onTriggerEnter(const TriggerContact& contact) override;

private:
    // The two ends of an opening: the fade at 5 s and the switch to play at 6.2 s.
    void endOpening();
    void showScene();
};

}  // namespace bp
