// Registration of the enemies' and gunfire's component types: EnemyAI, PlayerDetect,
// EnemyAI2, Enemy, MuzzleFire, Ragdoll, FacingHealthBar and NoticeVolume, with every field and
// operation the scenes, bindings and scripts use.
#pragma once

namespace bp {

class Registry;

void registerEnemyTypes(Registry& registry);

}  // namespace bp
