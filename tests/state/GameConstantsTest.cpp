/*
 * Checks the static state in GameConstants, first through its C++ members and then through the
 * "state" group that registerStateTypes() puts in a Registry. The values are process-wide, so what
 * one test leaves behind is visible to the next; the tests that change them call resetAll() before
 * and after.
 */
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "state/GameConstants.h"

namespace bp {
namespace {

TEST(GameConstants, KeysAreTheirOwnNamesAndTheRateLinkEndsWithThePackage) {
    for (const std::string* key : {&GameConstants::unlockedLevels, &GameConstants::rateUs, &GameConstants::bus1,
                                   &GameConstants::bus2, &GameConstants::bus3, &GameConstants::currency,
                                   &GameConstants::privacy, &GameConstants::startCheck, &GameConstants::removeAds,
                                   &GameConstants::isSoundActive, &GameConstants::isShadowActive})
        EXPECT_FALSE(key->empty());
    EXPECT_EQ(GameConstants::unlockedLevels, "unlockedLevels");
    EXPECT_EQ(GameConstants::isShadowActive, "isShadowActive");
    const std::string& link = GameConstants::rateUsLink;
    const std::string suffix = "?id=" + GameConstants::packageName;
    // Guards the subtraction below: with a link shorter than the suffix the unsigned difference
    // would wrap round and substr() would throw.
    ASSERT_GE(link.size(), suffix.size());
    EXPECT_EQ(link.substr(link.size() - suffix.size()), suffix);
    EXPECT_EQ(GameConstants::packageName, "com.halvorne.brightpath");
}

TEST(GameConstants, PerLevelResetLeavesTheMenuChoicesAlone) {
    GameConstants::resetAll();
    // The values differ from the reset ones where that matters: activeLevel is 1 after resetAll(),
    // so a 4 that survives shows the per-level reset left it alone.
    GameConstants::activeLevel = 4;
    GameConstants::activeCharacter = 3;
    GameConstants::rateUsCount = 2;
    GameConstants::joystickCheck = true;
    GameConstants::isLevelFail = true;
    GameConstants::enemyDeadCount = 5;
    GameConstants::isCarryingPatient = true;
    GameConstants::resetPerLevel();
    EXPECT_EQ(GameConstants::activeLevel, 4);
    EXPECT_EQ(GameConstants::activeCharacter, 3);
    EXPECT_EQ(GameConstants::rateUsCount, 2);
    EXPECT_TRUE(GameConstants::joystickCheck) << "the joystick flag is not a per-level field";
    EXPECT_FALSE(GameConstants::isLevelFail);
    EXPECT_EQ(GameConstants::enemyDeadCount, 0);
    EXPECT_FALSE(GameConstants::isCarryingPatient);
    GameConstants::resetAll();
    // These three go back to 1, not to 0 as enemyDeadCount does.
    EXPECT_EQ(GameConstants::activeLevel, 1);
    EXPECT_EQ(GameConstants::privacyCount, 1);
    EXPECT_EQ(GameConstants::toggleAdCheck, 1);
}

TEST(GameConstants, ScriptsReadAndWriteTheStateByName) {
    std::string err;
    Registry r;
    registerStateTypes(r);
    const StaticGroup* g = r.findGroup("state");
    ASSERT_TRUE(g);
    GameConstants::resetAll();
    ASSERT_TRUE(g->find("activeLevel"));
    // The field is bound to the static itself, so a 3 set by name shows up in the C++ member on
    // the next line.
    EXPECT_TRUE(g->find("activeLevel")->set(Value(3), err)) << err;
    EXPECT_EQ(GameConstants::activeLevel, 3);
    EXPECT_EQ(g->find("isLevelFail")->get().asBool(), false);
    // A value of the wrong type is refused through the return value, with the reason left in err.
    EXPECT_FALSE(g->find("activeLevel")->set(Value("three"), err));
    // Clears the 3 written above so that it does not reach a later test.
    GameConstants::resetAll();

    // The key names read as their own text; they and the store links are constants
    // a script cannot change.
    for (const char* key : {"unlockedLevels", "rateUs", "bus1", "bus2", "bus3", "currency", "privacy", "startCheck",
                            "removeAds", "isSoundActive", "isShadowActive"}) {
        const StaticField* f = g->find(key);
        ASSERT_TRUE(f) << key;
        EXPECT_EQ(f->get().asString(), key);
    }
    // Pointers to the C++ strings, so the script's view is compared with the live value and not
    // with a second copy of the text.
    const std::pair<const char*, const std::string*> links[] = {{"packageName", &GameConstants::packageName},
                                                                {"moreAppsLink", &GameConstants::moreAppsLink},
                                                                {"rateUsLink", &GameConstants::rateUsLink}};
    for (const auto& [name, value] : links) EXPECT_EQ(g->find(name)->get().asString(), *value) << name;
    for (const char* constant : {"removeAds", "packageName", "rateUsLink"}) {
        EXPECT_TRUE(g->find(constant)->readOnly) << constant;
        // readOnly only describes the field; set() has to refuse by itself as well.
        EXPECT_FALSE(g->find(constant)->set(Value("other"), err)) << constant;
        // An exact match, for example "state.removeAds is a constant; it cannot be set". As err is
        // reused from one failure to the next, this also shows that set() replaces the old text
        // and does not append to it.
        EXPECT_EQ(err, std::string("state.") + constant + " is a constant; it cannot be set");
    }
    EXPECT_EQ(GameConstants::removeAds, "removeAds");
    EXPECT_FALSE(g->find("activeLevel")->readOnly);
}

}  // namespace
}  // namespace bp
