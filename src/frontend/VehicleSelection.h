// VehicleSelection: chooses between vehicle 1, the "Luxury Saloon" (the large
// model), and vehicle 2, the "HunchBack Coupe" (the small one), and goes on to
// level selection with the choice in GameConstants::activeCharacter (the field
// the shop also writes: whichever scene is left last decides). The display follows
// currentCar every frame; a number other than 1 or 2 leaves it as it was. Every
// frame it also says "currentCar: N" to the log's memory (Log::trace), where scripts
// read it; the log file and the terminal never see it.
// Scene fields (references, default none, but currentCar):
//   btnSound            click
//   smallCar, largeCar  the two models
//   carName             UiText with the name of the vehicle on display
//   currentCar          number on display; taken from activeCharacter at start. Default 0
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class AudioSource;
class Registry;
class UiText;

class VehicleSelection : public Component {
public:
    Ref<AudioSource> btnSound;
    Ref<Object> smallCar;
    Ref<Object> largeCar;
    Ref<UiText> carName;
    int currentCar = 0;

    // Wraps from 2 to 1; no sound.
    void nextCar();
    // Stops at 1; no sound.
    void prevCar();
    void toLevelSelection();
    void toMainMenu();

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;
};

}  // namespace bp
