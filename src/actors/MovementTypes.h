// Registration of the hero's movement framework (the manager and its walking and
// flying behaviours) with the type registry.
#pragma once

namespace bp {

class Registry;

void registerMovementTypes(Registry& registry);

}  // namespace bp
