/*
 * Turns rams by the player's car into bar damage and, once a vehicle is spent, into a failed level
 * or a fade. onContactBegin branches on this object's tag: a "Vehicle" is judged by its own bar,
 * an "Enemy" by the shared hit count, with its bar only following along. oneTimeCheck then keeps
 * later rams from repeating the ending.
 */
#include "world/CarHealth.h"

#include <string>

#include "camera/MyLookAt.h"
#include "mission/GamePlayManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiSlider.h"
#include "state/GameConstants.h"
#include "world/SceneRefs.h"

namespace bp {

namespace {
constexpr float kFadeSec = 1.5f;
constexpr float kShowCarDelaySec = 1.3f;
}  // namespace

void CarHealth::onStart() {
    if (object().compareTag("Home") || object().compareTag("Heli")) return;
    if (GamePlayManager* g = gpm.get()) MyLookAt::retarget(g->arrow, &object());
}

// A vehicle without a bar reads as one with an empty bar.
float CarHealth::barValue() const {
    const UiSlider* bar = healthBar.get();
    return bar ? bar->value : 0.f;
}

void CarHealth::lowerBar(float by) {
    if (UiSlider* bar = healthBar.get()) bar->setValue(bar->value - by);
}

void CarHealth::onContactBegin(const Contact& contact) {
    engine().log().writeJoined({"CarHealth: contact of ", contact.otherTag, " with ", object().tag()});
    if (contact.otherTag != "playerCar") return;
    GamePlayManager* g = gpm.get();

    if (object().compareTag("Vehicle")) {
        // The test comes before the ram's damage: the ram that finds the bar empty fails.
        if (barValue() > 1.f) {
            // A bar at 100 goes to 67, 34, then 1; the fourth ram finds 1 and fails the level.
            // With no bar the first ram fails it.
            lowerBar(kVehicleRamDamage);
        } else if (!oneTimeCheck) {
            if (g) g->GameOver(FailReason::VehicleWrecked);
            oneTimeCheck = true;
        }
    } else if (object().compareTag("Enemy")) {
        // The count is shared, so an "Enemy" not yet touched fades on its first ram if five hits
        // have already landed on others.
        if (GameConstants::hitCount != kEnemyHits) {
            ++GameConstants::hitCount;
            lowerBar(kEnemyRamDamage);
            if (g)
                if (AudioSource* scream = g->shortScreamSound.get()) scream->play();
        } else if (!oneTimeCheck) {
            if (g) g->fadeIn(kFadeSec);
            world::requestOptional(*this, "showCar", kShowCarDelaySec);
            // Set per vehicle, even when gpm is empty and no fade was started.
            oneTimeCheck = true;
        }
    }
}

void CarHealth::fade() {
    if (GamePlayManager* g = gpm.get()) g->fadeIn(kFadeSec);
    world::requestOptional(*this, "hideCar", kShowCarDelaySec);
}

void CarHealth::reflect(Registry& r) {
    using C = CarHealth;
    r.add<C>("CarHealth")
        .field("gpm", &C::gpm)
        .field("healthBar", &C::healthBar)
        .field("oneTimeCheck", &C::oneTimeCheck)
        .op("fade", &C::fade);
}

}  // namespace bp
