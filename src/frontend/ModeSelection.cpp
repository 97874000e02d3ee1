/*
 * Stores the chosen mode in the static GameConstants::activeMode and loads the scene that follows,
 * so the number outlives this menu. Each button handler plays the click first and asks for its
 * scene last, once the mode and the overlay, where it uses them, are set.
 */
#include "frontend/ModeSelection.h"

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/services/Screen.h"
#include "state/GameConstants.h"

namespace bp {

void ModeSelection::onStart() { Screen::setOrientation(engine(), ScreenOrientation::LandscapeLeft); }

void ModeSelection::toLevelSelection() {
    menu::play(btnSound);
    menu::setActive(loading, true);
    GameConstants::activeMode = 1;
    engine().loadScene("LevelSelection");
}

// The number is not checked. selectScene(2) goes through level selection with free mode stored,
// while toGamePlay stores the same 2 and skips that scene.
void ModeSelection::selectScene(int selectedScene) {
    menu::play(btnSound);
    GameConstants::activeMode = selectedScene;
    engine().loadScene("LevelSelection");
}

void ModeSelection::toGamePlay() {
    menu::play(btnSound);
    GameConstants::activeMode = 2;
    menu::setActive(loading, true);
    engine().loadScene("GamePlay");
}

void ModeSelection::toVehicleSelection() {
    menu::play(btnSound);
    GameConstants::activeMode = 2;
    menu::setActive(loading, true);
    engine().loadScene("CharacterSelection");
}

// Leaves activeMode untouched, so the last choice is still stored back in the main menu.
void ModeSelection::toMainMenu() {
    menu::play(btnSound);
    engine().loadScene("MainMenu");
}

void ModeSelection::reflect(Registry& r) {
    using M = ModeSelection;
    r.add<M>("ModeSelection")
        .field("btnSound", &M::btnSound)
        .field("loading", &M::loading)
        .op("toLevelSelection", &M::toLevelSelection)
        .op("selectScene", &M::selectScene)
        .op("toGamePlay", &M::toGamePlay)
        .op("toVehicleSelection", &M::toVehicleSelection)
        .op("toMainMenu", &M::toMainMenu);
}

}  // namespace bp
