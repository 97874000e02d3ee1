// The level's fighters as the hero's strikes and the HUD see them: the pursuers
// (EnemyAI) and gunmen (EnemyAI2) of the scene.
#pragma once

#include "platform/core/Math.h"

namespace bp {

class Object;

// A fighter still up: active, its component enabled and its death not begun.
bool standingFighter(const Object& o);
// Whether `o` is a fighter at all, up or down.
bool isFighter(const Object& o);
// The middle of a fighter's body, where a strike aims: its collider's centre, or
// 1 m over its feet when it has none.
Vec3 fighterChest(const Object& o);

}  // namespace bp
