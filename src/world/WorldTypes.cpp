#include "world/WorldTypes.h"

#include "platform/core/Registry.h"
#include "world/PlayerCarDriver.h"

namespace bp {

void registerWorldTypes(Registry& registry) { PlayerCarDriver::reflect(registry); }

}  // namespace bp
