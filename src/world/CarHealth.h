// CarHealth: a damage bar for a vehicle of a level that the player's car (tag
// "playerCar") rams. On a "Vehicle" each ram takes 33 off the bar and a ram that finds
// it at 1 or below fails the level; on an "Enemy" each ram counts one of the five hits
// the whole scene shares (GameConstants::hitCount), takes 23 off the bar and plays a
// short scream, and the ram after the fifth fades the view. When it starts it turns the
// direction arrows towards its vehicle, unless the vehicle is tagged "Home" or "Heli".
// Scene fields:
//   gpm          the scene's GamePlayManager (arrow, shortScreamSound). Default none
//   healthBar    UiSlider of the bar; its range and start value are the scene's. Default none
//   oneTimeCheck set once this vehicle has failed the level or faded the view. Default false
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;
class UiSlider;

class CarHealth : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<UiSlider> healthBar;
    bool oneTimeCheck = false;

    static constexpr int kEnemyHits = 5;
    static constexpr float kVehicleRamDamage = 33.f;
    static constexpr float kEnemyRamDamage = 23.f;

    void fade();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onContactBegin(const Contact& contact) override;

private:
    float barValue() const;
    void lowerBar(float by);
};

}  // namespace bp
