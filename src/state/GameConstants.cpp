/*
 * Holds the state that outlives a scene as class statics, with no instance, and publishes it to
 * the registry as the group "state". A failure comes in through failLevel or noteFailReason, which
 * share one rule for failReason, and failMessage turns a reason into display text. Nothing here
 * clears the flags on its own, so resetPerLevel has to run between levels; resetAll calls it and
 * then restores the remaining variables. The key names and links are const, so neither reset
 * touches them.
 */
#include "state/GameConstants.h"

#include "platform/core/Registry.h"
#include "state/QRVAdHandler.h"
#include "state/StoreLinks.h"

namespace bp {

// Definitions in declaration order: packageName is set before rateUsLink is built from it.
int GameConstants::activeLevel = 1;
int GameConstants::activeMode = 1;
int GameConstants::activeCharacter = 1;
int GameConstants::activeControlType = 1;
int GameConstants::rateUsCount = 0;
int GameConstants::privacyCount = 1;
int GameConstants::hitCount = 0;
int GameConstants::enemyDeadCount = 0;
bool GameConstants::isLevelComplete = false;
bool GameConstants::isLevelFail = false;
FailReason GameConstants::failReason = FailReason::None;
bool GameConstants::isPatient = false;
bool GameConstants::isCarryingPatient = false;
bool GameConstants::isAttacking = false;
bool GameConstants::joystickCheck = false;
bool GameConstants::firstObjectiveCleared = false;
bool GameConstants::pauseCheck = false;
bool GameConstants::policyPanelOn = false;
bool GameConstants::secondObjectiveCleared = false;
bool GameConstants::thirdObjectiveCleared = false;
bool GameConstants::isAlert = false;
bool GameConstants::lastEnemyCheck = false;
int GameConstants::bulletCount = 0;
int GameConstants::parkingCount = 0;
int GameConstants::bombCount = 0;
int GameConstants::toggleAdCheck = 1;
float GameConstants::throttle = 0.f;
bool GameConstants::basketCheck = false;

// These texts are the keys themselves: a value saved under an old text is no longer found once the
// text changes. QRVAdHandler reads removeAds through the constant here.
const std::string GameConstants::unlockedLevels = "unlockedLevels";
const std::string GameConstants::rateUs = "rateUs";
const std::string GameConstants::bus1 = "bus1";
const std::string GameConstants::bus2 = "bus2";
const std::string GameConstants::bus3 = "bus3";
const std::string GameConstants::currency = "currency";
const std::string GameConstants::privacy = "privacy";
const std::string GameConstants::startCheck = "startCheck";
const std::string GameConstants::removeAds = "removeAds";
const std::string GameConstants::isSoundActive = "isSoundActive";
const std::string GameConstants::isShadowActive = "isShadowActive";

const std::string GameConstants::packageName = "com.halvorne.brightpath";
const std::string GameConstants::moreAppsLink = store_links::kDeveloperPage;
// The prefix already ends in "?id=", so the package name follows with no separator. The prefix is
// a compile-time constant; only packageName makes the order of definitions matter.
const std::string GameConstants::rateUsLink = std::string(store_links::kAppDetailsPrefix) + GameConstants::packageName;

void GameConstants::failLevel(FailReason reason) {
    // The flag goes up whether or not the reason is taken. After noteFailReason(TimeUp),
    // failLevel(Water) sets isLevelFail but leaves failReason at TimeUp.
    noteFailReason(reason);
    isLevelFail = true;
}

void GameConstants::noteFailReason(FailReason reason) {
    // None doubles as the "nothing recorded yet" mark, so passing None changes nothing, and a new
    // reason is accepted again only after failReason has been set back to None.
    if (failReason == FailReason::None) failReason = reason;
}

const char* GameConstants::failMessage(FailReason reason) {
    switch (reason) {
        case FailReason::TimeUp: return "Time is up.";
        case FailReason::HeroDown: return "You were knocked out.";
        case FailReason::VehicleWrecked: return "Your vehicle was wrecked.";
        case FailReason::Water: return "You ended up in the water.";
        case FailReason::Obstacle: return "You hit an obstacle.";
        case FailReason::ChainBroke: return "The chain broke.";
        // None and a value outside the enum both end at the empty string below. With no default
        // label, a compiler that checks enum switches can point out a reason added without its
        // message. The results are string literals, so callers may keep the pointer and must not
        // free it.
        case FailReason::None: break;
    }
    return "";
}

void GameConstants::resetPerLevel() {
    isLevelComplete = false;
    isLevelFail = false;
    // Cleared together with isLevelFail: a reason left over from the last level would make
    // noteFailReason ignore the next level's own reason.
    failReason = FailReason::None;
    firstObjectiveCleared = false;
    secondObjectiveCleared = false;
    thirdObjectiveCleared = false;
    isAlert = false;
    enemyDeadCount = 0;
    hitCount = 0;
    bulletCount = 0;
    lastEnemyCheck = false;
    isAttacking = false;
    isCarryingPatient = false;
    isPatient = false;
}

void GameConstants::resetAll() {
    // Covers the per-level half, so the lines below list only what that leaves alone, such as the
    // active level and pauseCheck. The values repeat the initialisers at the top and must change
    // with them; note that privacyCount and toggleAdCheck go back to 1, not 0.
    resetPerLevel();
    activeLevel = 1;
    activeMode = 1;
    activeCharacter = 1;
    activeControlType = 1;
    rateUsCount = 0;
    privacyCount = 1;
    joystickCheck = false;
    pauseCheck = false;
    policyPanelOn = false;
    parkingCount = 0;
    bombCount = 0;
    toggleAdCheck = 1;
    throttle = 0.f;
    basketCheck = false;
}

void GameConstants::reflect(Registry& registry) {
    using G = GameConstants;
    // The members are static, so each address is an ordinary pointer to the one shared variable
    // and no object is needed to reach it. The names and links are passed as pointers to const
    // strings.
    registry.group("state")
        .field("activeLevel", &G::activeLevel)
        .field("activeMode", &G::activeMode)
        .field("activeCharacter", &G::activeCharacter)
        .field("activeControlType", &G::activeControlType)
        .field("rateUsCount", &G::rateUsCount)
        .field("privacyCount", &G::privacyCount)
        .field("hitCount", &G::hitCount)
        .field("enemyDeadCount", &G::enemyDeadCount)
        .field("isLevelComplete", &G::isLevelComplete)
        .field("isLevelFail", &G::isLevelFail)
        .field("failReason", &G::failReason)
        .field("isPatient", &G::isPatient)
        .field("isCarryingPatient", &G::isCarryingPatient)
        .field("isAttacking", &G::isAttacking)
        .field("joystickCheck", &G::joystickCheck)
        .field("firstObjectiveCleared", &G::firstObjectiveCleared)
        .field("pauseCheck", &G::pauseCheck)
        .field("policyPanelOn", &G::policyPanelOn)
        .field("secondObjectiveCleared", &G::secondObjectiveCleared)
        .field("thirdObjectiveCleared", &G::thirdObjectiveCleared)
        .field("isAlert", &G::isAlert)
        .field("lastEnemyCheck", &G::lastEnemyCheck)
        .field("bulletCount", &G::bulletCount)
        .field("parkingCount", &G::parkingCount)
        .field("bombCount", &G::bombCount)
        .field("toggleAdCheck", &G::toggleAdCheck)
        .field("throttle", &G::throttle)
        .field("basketCheck", &G::basketCheck)
        .field("unlockedLevels", &G::unlockedLevels)
        .field("rateUs", &G::rateUs)
        .field("bus1", &G::bus1)
        .field("bus2", &G::bus2)
        .field("bus3", &G::bus3)
        .field("currency", &G::currency)
        .field("privacy", &G::privacy)
        .field("startCheck", &G::startCheck)
        .field("removeAds", &G::removeAds)
        .field("isSoundActive", &G::isSoundActive)
        .field("isShadowActive", &G::isShadowActive)
        .field("packageName", &G::packageName)
        .field("moreAppsLink", &G::moreAppsLink)
        .field("rateUsLink", &G::rateUsLink);
}

void registerStateTypes(Registry& registry) {
    // Both classes consist of statics alone, so each registers a named group instead of a type
    // that scenes could create.
    GameConstants::reflect(registry);
    QRVAdHandler::reflect(registry);
}

}  // namespace bp
