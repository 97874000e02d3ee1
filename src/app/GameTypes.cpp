/*
 * Hands the same Registry to one registration function per game layer, state first and world last.
 * runApp calls this once, after registerPlatformTypes and before it chooses which kind of run to
 * start.
 */
#include "app/GameTypes.h"

#include "actors/EnemyTypes.h"
#include "actors/HeroTypes.h"
#include "actors/MovementTypes.h"
#include "camera/CameraTypes.h"
#include "frontend/FrontendTypes.h"
#include "mission/MissionTypes.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"
#include "world/WorldTypes.h"

namespace bp {

void registerGameTypes(Registry& registry) {
    registerStateTypes(registry);
    registerMissionTypes(registry);
    registerCameraTypes(registry);
    registerMovementTypes(registry);
    registerHeroTypes(registry);
    registerEnemyTypes(registry);
    registerFrontendTypes(registry);
    registerWorldTypes(registry);
}

}  // namespace bp
