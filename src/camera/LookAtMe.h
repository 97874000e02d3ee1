// LookAtMe: when it starts, makes every direction arrow of the gameplay scene point
// at its own object (a marker that takes the arrows over from whatever set them before).
// Scene fields:
//   gpm   the scene's GamePlayManager, whose `arrow` list holds the arrows. Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class LookAtMe : public Component {
public:
    Ref<GamePlayManager> gpm;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
