#include "app/GameTypes.h"

#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {

void registerGameTypes(Registry& registry) {
    // Each layer adds its registration call here as it lands, platform first.
    registerStateTypes(registry);
}

}  // namespace bp
