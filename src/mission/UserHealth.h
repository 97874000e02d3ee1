// UserHealth: the five health pips of the player's car; each ram by an enemy vehicle
// (GameConstants::hitCount) switches one off, health5 first and health1 last.
// Scene fields:
//   gpm                       the scene's GamePlayManager; kept for the scene. Default none
//   health1 .. health5        the pip objects. Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class UserHealth : public Component {
public:
    Ref<GamePlayManager> gpm;
    Ref<Object> health1;
    Ref<Object> health2;
    Ref<Object> health3;
    Ref<Object> health4;
    Ref<Object> health5;

    // Switches off the pip of the current hit count (1 = health5 .. 5 = health1);
    // any other count leaves every pip as it is. Pips never come back on.
    void changeHealth();

    static void reflect(Registry& registry);
};

}  // namespace bp
