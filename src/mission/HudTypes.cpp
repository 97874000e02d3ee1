/*
 * Adds the HUD components' fields and operations to the given registry by handing it to each
 * type's own static reflect in turn.
 */
#include "mission/HudTypes.h"

#include "mission/DialogScript.h"
#include "mission/HeartBeat.h"
#include "mission/ObjectiveBox.h"
#include "mission/Timer.h"
#include "mission/UserHealth.h"

namespace bp {

void registerHudTypes(Registry& registry) {
    Timer::reflect(registry);
    DialogScript::reflect(registry);
    ObjectiveBox::reflect(registry);
    UserHealth::reflect(registry);
    HeartBeat::reflect(registry);
}

}  // namespace bp
