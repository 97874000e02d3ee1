// MainMenu: the hub of the front end. Its start writes the first-run defaults
// (unlocked level 1, 100 coins, only when absent), sets normal time, landscape and
// a screen that stays awake; its buttons lead to the other menu scenes and open
// the store pages; the back key, once the consent question is out of the way,
// asks for the exit interstitial and shows the exit confirmation.
// Scene fields (references, default none):
//   btnSound   AudioSource played at the start of every button operation
//   exitPanel  the exit confirmation, hidden until the back key is used
//   loading    a loading overlay; nothing here shows it
// The back key is the input "Back": Escape, a phone's back key, the pad's B or Back;
// it counts when pressed and let go while the menu runs, and only when nothing on
// top took the press: a panel's back button (settings, the exit prompt) or an
// advertisement's close closes that first (Input::consume), and the menu never
// sees the key.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Registry;

class MainMenu : public Component {
public:
    Ref<AudioSource> btnSound;
    Ref<Object> exitPanel;
    Ref<Object> loading;

    void toLevelSelection();
    void toModeSelection();
    void toCharacterSelection();
    void toVehicleSelection();
    void RateUs();
    void MoreApps();
    void Marketing();
    void toggleExitScreen(bool val);
    void YesExit();
    void NoResumePlay();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    bool backPressedHere_ = false;
};

}  // namespace bp
