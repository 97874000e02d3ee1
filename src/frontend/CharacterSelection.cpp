/*
 * Runs a character shop: it steps through a list of models, shows one at a time, and sells the
 * locked ones for currency kept in the preferences. Browsing changes currentCharacter, a 1-based
 * number that the model display, the price lookup and the purchase all share. After each step the
 * view switches between select and unlock controls, depending on an ownership flag read afresh
 * from the preferences. Leaving for level selection or gameplay first copies the number into
 * GameConstants::activeCharacter.
 */
#include "frontend/CharacterSelection.h"

#include <cmath>

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Prefs.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"

namespace bp {

namespace {

// One row of the shop. The label is written out separately from the price, so a price change has
// to be made in both. The key is held as a pointer, so the string is read at use and not while
// this table is being set up; null marks a character that needs no purchase.
struct CatalogueEntry {
    int price;
    const char* label;
    const std::string* key;
};

// Shop order; character 1 is always owned.
const CatalogueEntry kCatalogue[] = {
    {0, "", nullptr},
    {700, "$700", &GameConstants::bus1},
    {1500, "$1500", &GameConstants::bus2},
    {1800, "$1800", &GameConstants::bus3},
};
constexpr int kCatalogueSize = static_cast<int>(std::size(kCatalogue));

// Turns the 1-based character number into a row: 4 gives index 3, while 0 or 5 gives null, which
// callers must check unless forSale has already passed.
const CatalogueEntry* entry(int character) {
    return character >= 1 && character <= kCatalogueSize ? &kCatalogue[character - 1] : nullptr;
}

bool forSale(int character) { return character >= 2 && character <= kCatalogueSize; }

}  // namespace

int CharacterSelection::price(int character) {
    const CatalogueEntry* e = entry(character);
    return e ? e->price : 0;
}

const std::string* CharacterSelection::ownershipKey(int character) {
    const CatalogueEntry* e = entry(character);
    return e ? e->key : nullptr;
}

// A character without a key counts as owned, and that covers numbers outside the catalogue as well
// as character 1. With a key, a stored value of exactly 1 is needed; a missing entry reads as 0,
// so not owned.
bool CharacterSelection::owned(const Prefs& prefs, int character) {
    const std::string* key = ownershipKey(character);
    return !key || prefs.getInt(*key, 0) == 1;
}

bool CharacterSelection::owns(int character) { return owned(engine().prefs(), character); }

// Stepping forward once does the first display, so a currentCharacter of 0 opens on character 1.
// The button sound is played here too.
void CharacterSelection::onStart() { nextCar(); }

// --- browsing -------------------------------------------------------------------------

void CharacterSelection::nextCar() {
    menu::play(btnSound);
    ++currentCharacter;
    // With four models, stepping on from 4 gives 5, which wraps to 1.
    if (currentCharacter > static_cast<int>(characters.size())) currentCharacter = 1;
    showCurrent(true);
    setViewFor(currentCharacter);
    if (currentCharacter == 2) engine().log().write("next 2");
}

void CharacterSelection::prevCar() {
    menu::play(btnSound);
    --currentCharacter;
    if (currentCharacter == 0) currentCharacter = static_cast<int>(characters.size());
    showCurrent(false);
    setViewFor(currentCharacter);
}

void CharacterSelection::showCurrent(bool copyRotation) {
    // All models are hidden before the range and null checks, so a bad number or an empty slot
    // leaves none of them showing.
    for (const Ref<Object>& c : characters) menu::setActive(c, false);
    if (currentCharacter < 1 || currentCharacter > static_cast<int>(characters.size())) return;
    Object* model = characters[static_cast<std::size_t>(currentCharacter - 1)].get();
    if (!model) return;
    if (Object* spot = startPOS.get()) {
        model->transform().setPosition(spot->transform().position());
        // Going back keeps the turn the model had; going forward squares it up.
        if (copyRotation) model->transform().setRotation(spot->transform().rotation());
    }
    model->setActive(true);
}

void CharacterSelection::setViewFor(int character) {
    if (!forSale(character) || owns(character)) {
        setView(true);
        return;
    }
    // forSale has passed by this point, so entry cannot return null.
    if (UiText* t = costTxt.get()) t->setText(entry(character)->label);
    setView(false);
}

void CharacterSelection::setView(bool owned) {
    if (UiText* t = costTxt.get()) t->object().setActive(!owned);
    menu::setActive(lockImg, !owned);
    menu::setActive(selectBtn, owned);
    menu::setActive(unlockBtn, !owned);
}

// --- buying ---------------------------------------------------------------------------

void CharacterSelection::unlockCharacter() {
    if (forSale(currentCharacter)) buyVehicle();
}

void CharacterSelection::buyVehicle() {
    if (!forSale(currentCharacter)) return;
    // Only the hidden buy button stood between an owned character and a second
    // charge; owning it already is an answer of its own.
    if (owns(currentCharacter)) {
        setView(true);
        return;
    }
    Prefs& prefs = engine().prefs();
    const CatalogueEntry& e = *entry(currentCharacter);
    // Having exactly the price is enough: 1500 buys character 3 and leaves 0.
    if (prefs.getFloat(GameConstants::currency, 0.f) < static_cast<float>(e.price)) {
        toggleNotEnoughPanel(true);
        return;
    }
    prefs.setInt(*e.key, 1);
    prefs.setFloat(GameConstants::currency, prefs.getFloat(GameConstants::currency, 0.f) - static_cast<float>(e.price));
    // Saved after both writes, so the ownership flag and the reduced balance go out in the same
    // save.
    prefs.save();
    setView(true);
}

void CharacterSelection::toggleNotEnoughPanel(bool val) {
    if (!val) {
        menu::setActive(lockImg, true);
        menu::setActive(notEnoughPanel, false);
        return;
    }
    menu::setActive(lockImg, false);
    if (forSale(currentCharacter)) {
        // Halves go to the even neighbour (nearbyint in the default rounding mode).
        const float have = std::nearbyint(engine().prefs().getFloat(GameConstants::currency, 0.f));
        // With 1200 in hand and character 3 showing, the panel reports 300 still needed.
        const float need = static_cast<float>(entry(currentCharacter)->price) - have;
        if (UiText* t = notEnoughTxt.get())
            t->setText("You Have: " + menu::floatText(have) + "\n You Need: " + menu::floatText(need));
    }
    menu::setActive(notEnoughPanel, true);
}

void CharacterSelection::toggleCompletionPanel(bool val) {
    menu::setActive(lockImg, !val);
    menu::setActive(completionPanel, val);
}

// --- leaving --------------------------------------------------------------------------

void CharacterSelection::toLevelSelection() {
    // Set before the scene is loaded, so the choice is already in place for whatever reads it
    // there.
    GameConstants::activeCharacter = currentCharacter;
    menu::play(btnSound);
    engine().loadScene("LevelSelection");
}

void CharacterSelection::toGamePlay() {
    menu::setActive(loading, true);
    GameConstants::activeCharacter = currentCharacter;
    menu::play(btnSound);
    menu::startNativeAdWait(*this, nativeAd, loading);
}

// Ends the wait that toGamePlay starts, passing the same nativeAd.
void CharacterSelection::gameplay() { menu::endNativeAdWait(*this, nativeAd); }

void CharacterSelection::toMainMenu() {
    menu::play(btnSound);
    engine().loadScene("MainMenu");
}

void CharacterSelection::toModeSelection() {
    menu::play(btnSound);
    engine().loadScene("ModeSelection");
}

void CharacterSelection::reflect(Registry& r) {
    using C = CharacterSelection;
    r.add<C>("CharacterSelection")
        .field("btnSound", &C::btnSound)
        .field("loading", &C::loading)
        .field("characters", &C::characters)
        .field("lockImg", &C::lockImg)
        .field("costTxt", &C::costTxt)
        .field("notEnoughTxt", &C::notEnoughTxt)
        .field("selectBtn", &C::selectBtn)
        .field("unlockBtn", &C::unlockBtn)
        .field("completionPanel", &C::completionPanel)
        .field("notEnoughPanel", &C::notEnoughPanel)
        .field("currentCharacter", &C::currentCharacter)
        .field("startPOS", &C::startPOS)
        .field("nativeAd", &C::nativeAd)
        .op("nextCar", &C::nextCar)
        .op("prevCar", &C::prevCar)
        .op("unlockCharacter", &C::unlockCharacter)
        .op("buyVehicle", &C::buyVehicle)
        .op("toggleNotEnoughPanel", &C::toggleNotEnoughPanel)
        .op("toggleCompletionPanel", &C::toggleCompletionPanel)
        .op("toLevelSelection", &C::toLevelSelection)
        .op("toGamePlay", &C::toGamePlay)
        .op("gameplay", &C::gameplay)
        .op("toMainMenu", &C::toMainMenu)
        .op("toModeSelection", &C::toModeSelection);
}

}  // namespace bp
