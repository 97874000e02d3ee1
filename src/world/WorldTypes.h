// Registration of the mission-world components (destination points, the garbage
// truck's errand, obstacles and props, vehicle damage, the player's car driver,
// traffic and walkers, light and siren effects, the music keeper) with the type
// registry.
#pragma once

namespace bp {

class Registry;

void registerWorldTypes(Registry& registry);

}  // namespace bp
