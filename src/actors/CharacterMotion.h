// What the enemies and the hero share about moving a character by code: turning it
// to face a point, and taking it out of the physics' collision response while it
// sinks into the ground.
#pragma once

#include "platform/core/Math.h"

namespace bp {

class Object;
class Transform;

// Turns `t` about the vertical only, so its forward points at `target` seen from
// above. A character on the ground stays upright when what it faces flies over it;
// a target straight above or below leaves the facing as it was.
void faceOnGround(Transform& t, const Vec3& target);

// Takes a character out of the physics' collision response so code alone moves it:
// every rigid body in its hierarchy turns kinematic (no gravity, pushed by nothing)
// and every collider leaves the world (nothing it sinks into pushes back, nothing
// bumps into it). A ragdoll lying loose is gathered back under the character first,
// so it goes down with it.
void leaveCollisionResponse(Object& character);

}  // namespace bp
