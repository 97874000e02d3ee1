/*
 * Prepares the saved defaults and the screen when the menu starts, then waits for buttons and the
 * back key. The scene buttons follow one order: click, interstitial request, scene load. The back
 * key is tracked across frames through backPressedHere_, and its release leads to the exit panel,
 * where YesExit quits and NoResumePlay closes the panel.
 */
#include "frontend/MainMenu.h"

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Input.h"
#include "platform/core/Links.h"
#include "platform/core/Prefs.h"
#include "platform/services/Screen.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp {

void MainMenu::onStart() {
    Engine& e = engine();
    // A paused game left for the menu must not leave the menu frozen.
    e.setTimeScale(1.f);
    Prefs& prefs = e.prefs();
    // Tests whether the key exists, not its value, so a player who has spent everything keeps a
    // balance of 0 and is not given 100 coins again on the next visit.
    if (!prefs.hasKey(GameConstants::unlockedLevels)) prefs.setInt(GameConstants::unlockedLevels, 1);
    if (!prefs.hasKey(GameConstants::currency)) prefs.setFloat(GameConstants::currency, 100.f);
    Screen::setOrientation(e, ScreenOrientation::LandscapeLeft);
    Screen::keepAwake(true);
}

void MainMenu::onUpdate(float) {
    const Input& in = engine().input();
    // Only a press the menu saw counts: the back key that left another scene for
    // this one is let go here, and must not ask to quit at once.
    if (in.pressed("Back")) backPressedHere_ = true;
    if (!in.released("Back")) return;
    const bool ours = backPressedHere_;
    // Cleared on each release, whatever the outcome, so one press can open the panel at most once.
    // A release while policyPanelOn is false is used up without effect.
    backPressedHere_ = false;
    if (ours && GameConstants::policyPanelOn) {
        QRVAdHandler::showExitInterstitial(engine());
        toggleExitScreen(true);
    }
}

void MainMenu::toLevelSelection() {
    menu::play(btnSound);
    QRVAdHandler::showPlayButtonInterstitial(engine());
    engine().loadScene("LevelSelection");
}

void MainMenu::toModeSelection() {
    menu::play(btnSound);
    QRVAdHandler::showPlayButtonInterstitial(engine());
    // Of the four scene buttons only this one also asks for the banner.
    QRVAdHandler::showBanner(engine());
    engine().loadScene("ModeSelection");
}

void MainMenu::toCharacterSelection() {
    menu::play(btnSound);
    QRVAdHandler::showPlayButtonInterstitial(engine());
    engine().loadScene("CharacterSelection");
}

void MainMenu::toVehicleSelection() {
    menu::play(btnSound);
    QRVAdHandler::showPlayButtonInterstitial(engine());
    engine().loadScene("VehicleSelection");
}

void MainMenu::RateUs() {
    menu::play(btnSound);
    engine().links().open(GameConstants::rateUsLink);
}

void MainMenu::MoreApps() {
    menu::play(btnSound);
    engine().links().open(GameConstants::moreAppsLink);
}

// Only the click: this operation opens no page and leaves the panels as they are.
void MainMenu::Marketing() { menu::play(btnSound); }

void MainMenu::toggleExitScreen(bool val) { menu::setActive(exitPanel, val); }

// Quits at once, as the question has already been put by the exit panel.
void MainMenu::YesExit() { Screen::quit(engine()); }

void MainMenu::NoResumePlay() { toggleExitScreen(false); }

void MainMenu::reflect(Registry& r) {
    using M = MainMenu;
    r.add<M>("MainMenu")
        .field("btnSound", &M::btnSound)
        .field("exitPanel", &M::exitPanel)
        .field("loading", &M::loading)
        .op("toLevelSelection", &M::toLevelSelection)
        .op("toModeSelection", &M::toModeSelection)
        .op("toCharacterSelection", &M::toCharacterSelection)
        .op("toVehicleSelection", &M::toVehicleSelection)
        .op("RateUs", &M::RateUs)
        .op("MoreApps", &M::MoreApps)
        .op("Marketing", &M::Marketing)
        .op("toggleExitScreen", &M::toggleExitScreen)
        .op("YesExit", &M::YesExit)
        .op("NoResumePlay", &M::NoResumePlay);
}

}  // namespace bp
