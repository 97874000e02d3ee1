/*
 * Derives both visibilities from a single comparison, so the two models get opposite states; the
 * shared helper copes with a reference the scene left unset.
 */
#include "frontend/SelectVehicle.h"

#include "frontend/MenuHelpers.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {

void SelectVehicle::onStart() {
    const bool large = GameConstants::activeCharacter == 1;
    menu::setActive(largeCar, large);
    menu::setActive(smallCar, !large);
}

void SelectVehicle::reflect(Registry& r) {
    r.add<SelectVehicle>("SelectVehicle")
        .field("largeCar", &SelectVehicle::largeCar)
        .field("smallCar", &SelectVehicle::smallCar);
}

}  // namespace bp
