/*
 * Registers the mission components in one call, two of them directly and the HUD ones through
 * registerHudTypes.
 */
#include "mission/MissionTypes.h"

#include "mission/GamePlayManager.h"
#include "mission/HudTypes.h"
#include "mission/LevelManager.h"
#include "platform/core/Registry.h"

namespace bp {

void registerMissionTypes(Registry& registry) {
    GamePlayManager::reflect(registry);
    LevelManager::reflect(registry);
    registerHudTypes(registry);
}

}  // namespace bp
