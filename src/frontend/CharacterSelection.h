// CharacterSelection: the character shop. One of the four heroes stands on the
// display spot at a time; the player browses them in a ring, buys a locked one
// with the saved currency (700, 1500 and 1800 coins for characters 2, 3 and 4;
// character 1 is free) or is told how much is missing, and leaves with the shown
// character in GameConstants::activeCharacter, to level selection or, after the
// five-second native-advertisement wait, into the gameplay scene.
// Scene fields (references, default none, but currentCharacter):
//   btnSound, loading            click and loading overlay
//   characters                   display models in shop order (character i + 1 at i)
//   lockImg                      lock drawn over a character not owned
//   costTxt                      UiText of the price; its object hides for owned ones
//   notEnoughTxt, notEnoughPanel the shortfall text and its panel
//   selectBtn, unlockBtn         take the character (owned) / buy it (locked)
//   completionPanel              opened and closed by buttons of the scene
//   currentCharacter             1-based number on display; 0 until the start shows 1
//   startPOS                     the display spot
//   nativeAd                     object with the AdsNativeView of the wait
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Prefs;
class Registry;
class UiText;

class CharacterSelection : public Component {
public:
    Ref<AudioSource> btnSound;
    Ref<Object> loading;
    std::vector<Ref<Object>> characters;
    Ref<Object> lockImg;
    Ref<UiText> costTxt;
    Ref<UiText> notEnoughTxt;
    Ref<Object> selectBtn;
    Ref<Object> unlockBtn;
    Ref<Object> completionPanel;
    Ref<Object> notEnoughPanel;
    int currentCharacter = 0;
    Ref<Object> startPOS;
    Ref<Object> nativeAd;

    void nextCar();
    void prevCar();
    void unlockCharacter();
    void buyVehicle();
    void toggleNotEnoughPanel(bool val);
    void toggleCompletionPanel(bool val);
    void toLevelSelection();
    void toGamePlay();
    void gameplay();
    void toMainMenu();
    void toModeSelection();

    // The shop's catalogue: price and ownership key of a character (1-based);
    // character 1 and numbers outside the shop cost 0 and have no key.
    static int price(int character);
    static const std::string* ownershipKey(int character);
    // Whether the saved flags make the character the player's.
    bool owns(int character);
    static bool owned(const Prefs& prefs, int character);

    static void reflect(Registry& registry);

protected:
    void onStart() override;

private:
    void showCurrent(bool copyRotation);
    void setView(bool owned);
    void setViewFor(int character);
};

}  // namespace bp
