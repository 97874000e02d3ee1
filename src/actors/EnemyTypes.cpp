/*
 * Calls the reflect of each component type so that the registry knows its name, fields and
 * operations.
 */
#include "actors/EnemyTypes.h"

#include "actors/Enemy.h"
#include "actors/EnemyAI.h"
#include "actors/EnemyAI2.h"
#include "actors/EnemyTally.h"
#include "actors/FacingHealthBar.h"
#include "actors/MuzzleFire.h"
#include "actors/NoticeVolume.h"
#include "actors/PlayerDetect.h"
#include "actors/Ragdoll.h"

namespace bp {

// EnemyTally is registered here too, although it belongs to the HUD and not to an enemy.
void registerEnemyTypes(Registry& registry) {
    EnemyAI::reflect(registry);
    PlayerDetect::reflect(registry);
    EnemyAI2::reflect(registry);
    Enemy::reflect(registry);
    MuzzleFire::reflect(registry);
    Ragdoll::reflect(registry);
    FacingHealthBar::reflect(registry);
    NoticeVolume::reflect(registry);
    EnemyTally::reflect(registry);
}

}  // namespace bp
