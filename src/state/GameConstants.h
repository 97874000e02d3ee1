// GameConstants: the game state that scenes hand to each other (active level,
// mode and character, the per-level flags and counters that triggers raise and
// the gameplay flow polls), the names of the saved keys, and the store links.
// Plain statics, initialised once per process; loading a scene leaves them alone
// and nothing is read back from the preferences store into them.
#pragma once

#include <string>

#include "platform/core/EnumNames.h"

namespace bp {

class Registry;

// What ended a mission in failure, for the failure panel to say.
enum class FailReason { None, TimeUp, HeroDown, VehicleWrecked, Water, Obstacle, ChainBroke };

template <>
struct EnumNames<FailReason> {
    static constexpr EnumName<FailReason> list[] = {
        {"none", FailReason::None},         {"timeUp", FailReason::TimeUp},   {"heroDown", FailReason::HeroDown},
        {"vehicleWrecked", FailReason::VehicleWrecked}, {"water", FailReason::Water}, {"obstacle", FailReason::Obstacle},
        {"chainBroke", FailReason::ChainBroke}};
};

struct GameConstants {
    // --- run-time state -----------------------------------------------------------
    static int activeLevel;          // 1..10; 11 after completing level 10
    static int activeMode;           // 1 = missions, anything else = free roam
    static int activeCharacter;      // 1-based shop character
    static int activeControlType;    // settings' control type; not saved
    static int rateUsCount;          // completions towards the rate-us offer
    static int privacyCount;
    static int hitCount;             // player car rams by enemy vehicles, up to 5
    static int enemyDeadCount;
    static bool isLevelComplete;
    static bool isLevelFail;
    static FailReason failReason;    // what set isLevelFail through failLevel; None otherwise
    static bool isPatient;
    static bool isCarryingPatient;
    static bool isAttacking;
    static bool joystickCheck;
    static bool firstObjectiveCleared;
    static bool pauseCheck;
    static bool policyPanelOn;
    static bool secondObjectiveCleared;
    static bool thirdObjectiveCleared;
    static bool isAlert;
    static bool lastEnemyCheck;
    static int bulletCount;
    // Declared by the game, carrying no behaviour.
    static int parkingCount;
    static int bombCount;
    static int toggleAdCheck;
    static float throttle;
    static bool basketCheck;

    // --- saved keys: each name is its own text --------------------------------------
    static const std::string unlockedLevels;
    static const std::string rateUs;
    static const std::string bus1;
    static const std::string bus2;
    static const std::string bus3;
    static const std::string currency;
    static const std::string privacy;
    static const std::string startCheck;
    static const std::string removeAds;
    static const std::string isSoundActive;
    static const std::string isShadowActive;

    // --- store identity and links ---------------------------------------------------------
    static const std::string packageName;
    static const std::string moreAppsLink;
    static const std::string rateUsLink;  // the app-details page with "?id=" + packageName

    // Fails the level for `reason`. The first reason of a level stays: a wreck that
    // ends in the water failed because of the wreck.
    static void failLevel(FailReason reason);
    // Gives the reason alone, for the triggers that bring up the failure panel
    // themselves and leave isLevelFail to the others; the first reason stays here too.
    static void noteFailReason(FailReason reason);
    // The line the failure panel shows for `reason` ("" for None).
    static const char* failMessage(FailReason reason);

    // The fields a gameplay start sets back (isLevelComplete, isLevelFail, the
    // objective flags, isAlert, failReason, the counters, lastEnemyCheck, isAttacking and the
    // patient flags).
    static void resetPerLevel();
    // Every field back to its first value, as a new process would have it (tests).
    static void resetAll();

    // The static group "state": the run-time state to read and write, the key
    // names and store links to read only.
    static void reflect(Registry& registry);
};

// Registers the game state ("state") and the advertising wrapper ("QRVAdHandler")
// as the static groups scripts and tests reach by name.
void registerStateTypes(Registry& registry);

}  // namespace bp
