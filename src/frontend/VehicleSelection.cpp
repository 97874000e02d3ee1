/*
 * Keeps one number, currentCar, and redraws the display from it each frame. The next and previous
 * buttons therefore change only the number, and onUpdate swaps the models and the name. The choice
 * leaves the scene only through toLevelSelection.
 */
#include "frontend/VehicleSelection.h"

#include <charconv>
#include <string>
#include <string_view>

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
constexpr int kVehicles = 2;
constexpr const char* kLargeName = "Luxury Saloon";
constexpr const char* kSmallName = "HunchBack Coupe";

void showName(const Ref<UiText>& text, const char* name) {
    // Compared first: the display runs every frame and must not rebuild the text.
    if (UiText* t = text.get(); t && t->text != name) t->setText(name);
}
}  // namespace

// Replaces whatever number the scene file gave currentCar.
void VehicleSelection::onStart() { currentCar = GameConstants::activeCharacter; }

void VehicleSelection::onUpdate(float) {
    // Every frame, for scripts to read; kept out of the log file and the terminal,
    // which would otherwise say the same thing sixty times a second.
    char line[32] = "currentCar: ";
    const std::size_t head = std::char_traits<char>::length(line);
    // The label takes 12 of the 32 characters, leaving 20, enough for a 32-bit int with its sign
    // (11). to_chars writes no terminating zero, so the view's length comes from the end pointer.
    const auto end = std::to_chars(line + head, line + sizeof line, currentCar).ptr;
    engine().log().trace(std::string_view(line, static_cast<std::size_t>(end - line)));
    if (currentCar == 1) {
        menu::setActive(largeCar, true);
        menu::setActive(smallCar, false);
        showName(carName, kLargeName);
    } else if (currentCar == 2) {
        menu::setActive(largeCar, false);
        menu::setActive(smallCar, true);
        showName(carName, kSmallName);
    }
}

void VehicleSelection::nextCar() {
    // From 2 the number becomes 3, which is over kVehicles, and so returns to 1.
    ++currentCar;
    if (currentCar > kVehicles) currentCar = 1;
}

void VehicleSelection::prevCar() {
    --currentCar;
    if (currentCar == 0) currentCar = 1;
}

void VehicleSelection::toLevelSelection() {
    // Written before the load, because this shared field carries the choice into the next scene.
    // toMainMenu leaves it alone, so backing out keeps the earlier value.
    GameConstants::activeCharacter = currentCar;
    menu::play(btnSound);
    engine().loadScene("LevelSelection");
}

void VehicleSelection::toMainMenu() {
    menu::play(btnSound);
    engine().loadScene("MainMenu");
}

void VehicleSelection::reflect(Registry& r) {
    using V = VehicleSelection;
    r.add<V>("VehicleSelection")
        .field("btnSound", &V::btnSound)
        .field("smallCar", &V::smallCar)
        .field("largeCar", &V::largeCar)
        .field("carName", &V::carName)
        .field("currentCar", &V::currentCar)
        .op("nextCar", &V::nextCar)
        .op("prevCar", &V::prevCar)
        .op("toLevelSelection", &V::toLevelSelection)
        .op("toMainMenu", &V::toMainMenu);
}

}  // namespace bp
