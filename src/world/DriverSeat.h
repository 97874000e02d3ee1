// DriverSeat: puts the player at the wheel of the car it sits on. For as long as the
// seat is active the hero rides in it. He stays active, so his health, his looks and
// every rule the gameplay flow keeps about him still hold, but he is seated: hidden
// (his renderers off), carried at `seat` after every frame's moves, his body parked
// (kinematic) and out of collisions (his colliders off, his fist's too), his movement
// framework and his strikes switched off, and his buttons hidden (`heroHud`). The
// car is the player's body now: a collider on it tagged "Player" meets the mission's
// points in his place. The car's PlayerCarDriver steers by the control type chosen in
// the settings (GameConstants::activeControlType), and the HUD's car bar is shown.
// All of it happens once, when the seat comes on; switched off, the seat gives the
// hero back everything it took, as it was.
// Scene fields:
//   gpm      the scene's GamePlayManager (its player). Default none (nobody rides)
//   seat     where the hero rides, an object on the car. Default none: the car's origin
//   carHud   objects shown while the car is driven (the HUD's CAR bar and label). Default none
//   heroHud  the hero's own controls and readouts, hidden while he drives. Default none
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class DriverSeat : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<Object> seat;
    std::vector<Ref<Object>> carHud;
    std::vector<Ref<Object>> heroHud;

    // The hero while he rides here, else null.
    Object* rider() const { return rider_.get(); }
    bool seated() const { return rider_.get() != nullptr; }

    static void reflect(Registry& registry);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onLateUpdate(float dt) override;

private:
    void takeSeat(Object& hero);
    void leaveSeat();
    void carry();

    Ref<Object> rider_;
    // What the seat switched off on the hero, and only that, to give back.
    std::vector<Ref<Component>> stoodDown_;
    bool madeKinematic_ = false;
    bool stoppedRootMotion_ = false;
};

}  // namespace bp
