#include "world/DriverSeat.h"

#include "mission/GamePlayManager.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"
#include "world/PlayerCarDriver.h"
#include "world/SceneRefs.h"

namespace bp {

void DriverSeat::onStart() {
    // Settings keep 1 to 3; anything else means the buttons, which every device has.
    if (PlayerCarDriver* driver = getComponent<PlayerCarDriver>())
        driver->controlType = GameConstants::activeControlType;
    for (const Ref<Object>& o : carHud) world::setActive(o, true);
    for (const Ref<Object>& o : heroHud) world::setActive(o, false);
}

// Every frame, not once: level set-up switches the hero on in its own start-up, and
// which of the two starts first is not ours to choose.
void DriverSeat::onUpdate(float /*dt*/) {
    GamePlayManager* g = gpm.get();
    if (!g) return;
    if (Object* hero = g->player.get(); hero && hero->activeSelf()) hero->setActive(false);
}

void DriverSeat::reflect(Registry& r) {
    r.add<DriverSeat>("DriverSeat").field("gpm", &DriverSeat::gpm).field("carHud", &DriverSeat::carHud)
        .field("heroHud", &DriverSeat::heroHud);
}

}  // namespace bp
