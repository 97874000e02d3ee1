#include "app/GameTypes.h"

#include "platform/core/Registry.h"

namespace bp {

void registerGameTypes(Registry& registry) {
    // Each layer adds its registration call here as it lands, platform first.
    (void)registry;
}

}  // namespace bp
