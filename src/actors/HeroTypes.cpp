/*
 * Passes one registry to each component type's own reflect in turn, so a type's fields and
 * operations stay described beside its code.
 */
#include "actors/HeroTypes.h"

#include "actors/HitFeedback.h"
#include "actors/IKHandling.h"
#include "actors/LoadPlayer.h"
#include "actors/Player.h"
#include "actors/StrikeAim.h"
#include "actors/ThrownShield.h"

namespace bp {

void registerHeroTypes(Registry& registry) {
    Player::reflect(registry);
    LoadPlayer::reflect(registry);
    IKHandling::reflect(registry);
    ThrownShield::reflect(registry);
    StrikeAim::reflect(registry);
    HitFeedback::reflect(registry);
}

}  // namespace bp
