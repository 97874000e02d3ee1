// What the navigation bake reads from a scene: every static collider (one with no
// rigid body on its object or above it) that is live and not a trigger, as an
// oriented box in world space. Walkable colliders give floor, the others are
// obstacles. Spheres and capsules are baked as their boxes.
#pragma once

#include <vector>

#include "platform/nav/NavMesh.h"

namespace bp {

class Engine;

void gatherStaticColliders(Engine& engine, std::vector<NavBox>& out);

}  // namespace bp
