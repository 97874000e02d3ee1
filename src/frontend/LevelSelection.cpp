/*
 * Runs the level menu from the saved highest level: the start hides the locks of playable levels,
 * and a choice is checked against the same number before it is stored. Two paths lead to play.
 * selectLevel goes through the advertisement wait, which ends in gameplay, while LoadScreen keeps
 * the stored level and loads the scene asynchronously, feeding its progress to the loading bar.
 */
#include "frontend/LevelSelection.h"

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "frontend/RadialLoadingBar.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Prefs.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
// The highest playable level when nothing is saved.
constexpr int kFirstLevel = 1;
}  // namespace

void LevelSelection::onStart() {
    checkLevelsAreLocked();
    // Levels count from 1, so with ten locks an activeLevel of 10 keeps the button and 11 hides
    // it.
    if (GameConstants::activeLevel > static_cast<int>(locks.size())) menu::setActive(continueButton, false);
    // The loading bar of the advertisement wait fills in game time and would stand still with time
    // stopped.
    engine().setTimeScale(1.f);
}

// Locks are only hidden here and not shown again, so the scene has to start with them visible.
// Index i stands for level i + 1: a saved 3 hides locks 0, 1 and 2.
void LevelSelection::checkLevelsAreLocked() {
    for (std::size_t i = 0; i < locks.size(); ++i) {
        const int unlocked = engine().prefs().getInt(GameConstants::unlockedLevels, kFirstLevel);
        if (static_cast<long>(i) < unlocked) menu::setActive(locks[i], false);
    }
}

bool LevelSelection::checkIfLocked(int leveltoCheck) {
    if (engine().prefs().getInt(GameConstants::unlockedLevels, kFirstLevel) >= leveltoCheck) return true;
    menu::setActive(lockedPanel, true);
    menu::setActive(selectionBtn, false);
    return false;
}

void LevelSelection::selectLevel(int num) {
    menu::play(btnSound);
    if (checkIfLocked(num)) {
        // Written only after the check, so a refused choice leaves the earlier level in place.
        GameConstants::activeLevel = num;
        toGamePlay();
    }
}

void LevelSelection::toGamePlay() {
    menu::play(btnSound);
    menu::setActive(loading, true);
    menu::startNativeAdWait(*this, nativeAd, loading);
}

void LevelSelection::gameplay() { menu::endNativeAdWait(*this, nativeAd); }

void LevelSelection::LoadScreen() { startRoutine(loadedScreen()); }

// Polls the load once per frame until it is done. The handle is a member so that asyncProgress can
// read it while the bar follows the same load; an unset overlay, or one without a bar, does not
// stop the load.
Routine LevelSelection::loadedScreen() {
    menu::setActive(loading, true);
    async = engine().loadSceneAsync("GamePlay");
    async->allowSceneActivation = true;
    if (Object* overlay = loading.get())
        if (auto* bar = overlay->getComponentInChildren<RadialLoadingBar>(true)) bar->follow(async);
    for (;;) {
        if (async->isDone()) co_return;
        if (async->progress() == 0.9f) {
            async->allowSceneActivation = true;
            engine().log().write("1");
        }
        co_await nextFrame();
    }
}

float LevelSelection::asyncProgress() { return async ? async->progress() : -1.f; }

void LevelSelection::toCharacterSelection() {
    menu::play(btnSound);
    menu::setActive(loading, true);
    engine().loadScene("CharacterSelection");
}

void LevelSelection::toVehicleSelection() {
    menu::play(btnSound);
    menu::setActive(loading, true);
    engine().loadScene("VehicleSelection");
}

void LevelSelection::toModeSelection() {
    menu::play(btnSound);
    engine().loadScene("ModeSelection");
}

void LevelSelection::toMainMenu() {
    menu::play(btnSound);
    engine().loadScene("MainMenu");
}

// The wait started in toGamePlay calls "gameplay" by name, so that string has to stay as it is.
void LevelSelection::reflect(Registry& r) {
    using L = LevelSelection;
    r.add<L>("LevelSelection")
        .field("btnSound", &L::btnSound)
        .field("loading", &L::loading)
        .field("locks", &L::locks)
        .field("selectionBtn", &L::selectionBtn)
        .field("lockedPanel", &L::lockedPanel)
        .field("continueButton", &L::continueButton)
        .field("nativeAd", &L::nativeAd)
        .op("selectLevel", &L::selectLevel)
        .op("checkIfLocked", &L::checkIfLocked)
        .op("checkLevelsAreLocked", &L::checkLevelsAreLocked)
        .op("toGamePlay", &L::toGamePlay)
        .op("gameplay", &L::gameplay)
        .op("LoadScreen", &L::LoadScreen)
        .op("toCharacterSelection", &L::toCharacterSelection)
        .op("toVehicleSelection", &L::toVehicleSelection)
        .op("toModeSelection", &L::toModeSelection)
        .op("toMainMenu", &L::toMainMenu)
        .op("asyncProgress", &L::asyncProgress);
}

}  // namespace bp
