// DriverSeat: puts the player at the wheel of the car it sits on. For as long as the
// car is active the hero's own body is stood down (his object kept switched off: the
// car is the player's body now, and a collider on it tagged "Player" meets the mission's
// points in his place), the car's PlayerCarDriver steers by the control type chosen in
// the settings (GameConstants::activeControlType), and the HUD's car bar is shown.
// Scene fields:
//   gpm     the scene's GamePlayManager (its player). Default none
//   carHud  objects shown while the car is driven (the HUD's CAR bar and label). Default none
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
    std::vector<Ref<Object>> carHud;
    std::vector<Ref<Object>> heroHud;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
};

}  // namespace bp
