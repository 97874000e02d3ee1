// Obstacles: makes its object either an obstacle that fails the level when the hero
// runs into it (tag "obstacle": the hero is held, the obstacle blinks its warning
// material every 0.5 s, the crash sounds and the level fails 3 s later) or a finish
// volume that completes it (tag "End": the HUD goes, the level completes 3 s later).
// Neither has a once-only guard: the level ends once because the gameplay flow does.
// Scene fields:
//   gpm               the scene's GamePlayManager (crashSound, mainCanvas). Default none
//   materialToRender  the warning material's name, shown in turn with the object's own. Default "Warning"
//   objectMaterial    the object's own material, read from its MeshRenderer at start. Default ""
//   isAnimator        a hit also freezes the obstacle's animation. Default false
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class GamePlayManager;
class Registry;

class Obstacles : public Component {
public:
    Ref<GamePlayManager> gpm;
    std::string materialToRender = "Warning";
    std::string objectMaterial;
    bool isAnimator = false;

    void changeMaterial();
    void changeMaterial2();
    void LevelFail();
    void Complete();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onTriggerEnter(const TriggerContact& contact) override;

private:
    void showMaterial(const std::string& name);
};

}  // namespace bp
