// The level's fighters as the hero's strikes and the HUD see them: the pursuers
// (EnemyAI) and gunmen (EnemyAI2) of the scene.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace bp {

class Object;
class PhysicsWorld;
struct RaycastHit;

// A fighter still up: active, its component enabled and its death not begun.
bool standingFighter(const Object& o);
// Whether `o` is a fighter at all, up or down.
bool isFighter(const Object& o);
// Where a strike aims on a fighter: his upper chest (two thirds up his collider), or
// 1.2 m over his feet when he has none.
Vec3 fighterChest(const Object& o);
// A point of the fighter seen from `from` (his chest, else his head over a low wall
// or a car's bonnet), ignoring `self` and below it and any thrown shield on the way;
// nothing when neither is in clear sight. `hits` is scratch space the caller keeps.
std::optional<Vec3> fighterInSight(const Object& fighter, const Vec3& from, PhysicsWorld& world, const Object* self,
                                   std::vector<RaycastHit>& hits);

}  // namespace bp
