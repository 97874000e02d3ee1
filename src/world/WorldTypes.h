// Registration of the world's components (for now the player's car driver) with
// the type registry.
#pragma once

namespace bp {

class Registry;

void registerWorldTypes(Registry& registry);

}  // namespace bp
