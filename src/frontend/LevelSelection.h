// LevelSelection: the ten mission levels with a lock over each level not yet
// unlocked (the saved "unlockedLevels", default 1, is the highest playable one).
// Choosing an unlocked level stores it in GameConstants::activeLevel, shows the
// loading overlay and a native advertisement for five seconds, then loads
// "GamePlay"; a locked one shows the locked notice. Also leads to the shop, the
// vehicle scene, the mode selection and the main menu.
// Scene fields (references, default none):
//   btnSound      AudioSource of the click
//   loading       the loading overlay
//   locks         lock images, one per level button in level order
//   selectionBtn  the object holding the level buttons
//   lockedPanel   the locked-level notice
//   nativeAd      object with the AdsNativeView the native advertisement fills
//   continueButton  the button that plays on (LoadScreen); hidden after the last level
// `async` is the handle of the load LoadScreen starts; scripts read it through
// asyncProgress (-1 before any).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AsyncSceneLoad;
class AudioSource;
class Registry;

class LevelSelection : public Component {
public:
    Ref<AudioSource> btnSound;
    Ref<Object> loading;
    std::vector<Ref<Object>> locks;
    Ref<Object> selectionBtn;
    Ref<Object> lockedPanel;
    // With every level won there is nothing to play on to: a mission past the last
    // would be empty, so the button is not offered.
    Ref<Object> continueButton;
    std::shared_ptr<AsyncSceneLoad> async;
    Ref<Object> nativeAd;

    void selectLevel(int num);
    // True when the level may be played; otherwise shows the locked notice.
    bool checkIfLocked(int leveltoCheck);
    void checkLevelsAreLocked();
    void toGamePlay();
    void gameplay();
    void LoadScreen();
    Routine loadedScreen();
    void toCharacterSelection();
    void toVehicleSelection();
    void toModeSelection();
    void toMainMenu();

    float asyncProgress();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
};

}  // namespace bp
