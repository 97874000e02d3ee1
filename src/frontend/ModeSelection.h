// ModeSelection: chooses mission mode (GameConstants::activeMode 1, the ten
// levels) or free mode (2), and leads on to level selection, to the character
// shop or straight into the gameplay scene. Its start fixes landscape.
// Scene fields (references, default none):
//   btnSound  AudioSource of the click
//   loading   the loading overlay, shown before the heavier loads
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Registry;

class ModeSelection : public Component {
public:
    Ref<AudioSource> btnSound;
    Ref<Object> loading;

    void toLevelSelection();
    // Stores the number as it comes; only 1 means missions to the gameplay scene.
    void selectScene(int selectedScene);
    void toGamePlay();
    // Free play that first picks a character: it leads to the shop.
    void toVehicleSelection();
    void toMainMenu();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
