// Registers every component type and the static game state with the registry,
// layer by layer, so scenes, bindings and scripts can name them.
#pragma once

namespace bp {

class Registry;

void registerGameTypes(Registry& registry);

}  // namespace bp
