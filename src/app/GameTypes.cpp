#include "app/GameTypes.h"

#include "platform/core/Registry.h"
#include "mission/MissionTypes.h"
#include "state/GameConstants.h"

namespace bp {

void registerGameTypes(Registry& registry) {
    // Each layer adds its registration call here as it lands, platform first.
    registerStateTypes(registry);
    registerMissionTypes(registry);
}

}  // namespace bp
