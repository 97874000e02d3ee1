/*
 * Turns the shared hit count into the one health pip to switch off. Each call handles the current
 * count alone, so changeHealth has to run after every hit: a count going from 1 to 3 between calls
 * leaves health4 lit.
 */
#include "mission/UserHealth.h"

#include "mission/GamePlayManager.h"
#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {

void UserHealth::changeHealth() {
    Ref<Object>* pip = nullptr;
    switch (GameConstants::hitCount) {
        case 1: pip = &health5; break;
        case 2: pip = &health4; break;
        case 3: pip = &health3; break;
        case 4: pip = &health2; break;
        case 5: pip = &health1; break;
        default: return;
    }
    // A pip the scene left unset is passed over.
    if (*pip) (*pip)->setActive(false);
}

void UserHealth::reflect(Registry& registry) {
    registry.add<UserHealth>("UserHealth")
        .field("gpm", &UserHealth::gpm)
        .field("health1", &UserHealth::health1)
        .field("health2", &UserHealth::health2)
        .field("health3", &UserHealth::health3)
        .field("health4", &UserHealth::health4)
        .field("health5", &UserHealth::health5)
        .op("changeHealth", &UserHealth::changeHealth);
}

}  // namespace bp
