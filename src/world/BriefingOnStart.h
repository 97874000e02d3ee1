// BriefingOnStart: brings up the level's briefing when its level starts, for the
// levels that have no opening whose end would do it (9 and 10). The briefing dialog
// is also where a pick-up's prompt is shown and dismissed; without it the prompt would
// take the HUD away for good. It activates the object of gpm.dialogScript once.
// Scene fields:
//   gpm  the scene's GamePlayManager (its dialogScript). Default none
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class BriefingOnStart : public Component {
public:
    Ref<GamePlayManager> gpm;

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
