// Settings: the settings panel and the free-coins offer. It switches the music on
// and off, the graphics between the light mode (no shadows, no post-processing;
// saved 1 under "isShadowActive") and the full mode (hard shadows and
// post-processing; saved 0), shows which control type is chosen, shows the saved
// currency every frame, and adds 200 coins for each completed rewarded video.
// Only in the gameplay scene (isGP) does the graphics switch touch the light, the
// post-processing and the render system's quality (RenderQuality::light/full);
// elsewhere it stores the choice for the next gameplay start, and the menus keep
// the quality every scene starts with (the full one).
// Both saved choices are applied again whenever a scene with the panel starts.
// Scene fields (references, default none, but isGP):
//   isGP                       true in the gameplay scene. Default false
//   settingsPanel, confirmPanel  the panel and the video offer's confirmation
//   directionalLight           the scene's sun (Light), PPV its post-processing volume
//                              object, PPL the cameras' PostProcessLayers (isGP only)
//   soundBtns                  [0] shown while sound is on, [1] while it is off
//   graphicsBtns               [0] shown in the full mode, [1] in the light mode
//   tiltBtn, steerBtn, LRBtn   [0] the unselected look, [1] the selected one
//   rewardText                 UiText for the no-video message
//   playerCurrency             UiText showing the saved currency
// The scene must hold an object tagged "Music" with an AudioSource for the sound
// switch to act on.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Light;
class PostProcessLayer;
class Registry;
class UiText;

class Settings : public Component {
public:
    bool isGP = false;
    Ref<Object> settingsPanel;
    Ref<Object> confirmPanel;
    Ref<Light> directionalLight;
    Ref<Object> PPV;
    std::vector<Ref<PostProcessLayer>> PPL;
    std::vector<Ref<Object>> soundBtns;
    std::vector<Ref<Object>> graphicsBtns;
    std::vector<Ref<Object>> tiltBtn;
    std::vector<Ref<Object>> steerBtn;
    std::vector<Ref<Object>> LRBtn;
    Ref<UiText> rewardText;
    Ref<UiText> playerCurrency;

    void toggleSound(bool val);
    // true: the light mode.
    void toggleShadows(bool val);
    void setControlType(int val);
    void getControlType();
    void toggleSettingsScreen(bool val);
    void toggleConfirmScreen(bool val);
    void ShowMediatedRewarded();
    void loadRewardedVideo();
    void loadRewardListener();
    void testReward();

    bool rewardListenerRegistered();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
    void onDestroy() override;

private:
    void showCurrency();
    float shownCurrency_ = 0.f;
    bool currencyShown_ = false;
};

}  // namespace bp
