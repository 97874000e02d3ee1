// Small steps every mission-world component takes on the scene objects it was given:
// switching an object (or one entry of a per-level list) on or off, switching the
// constant-motion movers of a vehicle, and finding the rigid body of whatever touched
// a volume. A reference the scene left empty, or an entry past a list's end, is passed
// over, so a scene missing a piece loses that piece only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace bp {

class Component;
class Object;
class RigidBody;

namespace world {

void setActive(const Ref<Object>& o, bool active);
// Entry `index` (from 0) of a list such as LevelManager::CutScenes.
void setEntryActive(const std::vector<Ref<Object>>& list, int index, bool active);
// Every constant-motion mover on `root` and beneath it, inactive ones included, so a
// part switched on later does not start moving on its own.
void setConstantMotionsEnabled(Object& root, bool enabled);
// The body on `o`, or failing that on its nearest parent that has one.
RigidBody* bodyOf(Object* o);
void makeKinematic(Object* o, bool kinematic);
// A delayed call of an operation that `c` may not have. The mission data asks for a
// few steps ("showScene2", "showCar", ...) that nothing implements: those are reported
// in one plain line and have no other effect.
void requestOptional(Component& c, std::string_view operation, float delaySec);

}  // namespace world
}  // namespace bp
