// Registers the navigation layer's component types (NavAgent, PathMover,
// ConstantMotion) with the type registry, so scenes can place them and scripts
// can read and drive them.
#pragma once

namespace bp {

class Registry;

void registerNavTypes(Registry& registry);

}  // namespace bp
