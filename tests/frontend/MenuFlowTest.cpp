// The main menu's start and back key, and every transition of the menus' scene
// graph: the scene each button loads, the state it writes, the loading overlay
// and the advertisements it asks for, in order.
#include <vector>

#include "FrontendFixture.h"
#include "frontend/MainMenu.h"

namespace bp::test {
namespace {

// Each row gets a fresh fixture with some of the two keys already saved. A missing key must come
// out as 1 level or 100 coins, and a saved one must stay. In the row {true, false, 3, 100}, only
// the currency is filled in and the 3 survives.
TEST(MainMenu, FirstLaunchWritesTheDefaultsOnlyWhenAbsent) {
    struct Case {
        bool levelsSaved, coinsSaved;
        int levels;
        float coins;
    } cases[] = {
        {false, false, 1, 100.f},
        {true, true, 6, 0.f},     // a later launch with no coins left keeps 0
        {true, false, 3, 100.f},
        {false, true, 1, 250.f},
    };
    for (const Case& c : cases) {
        FrontendFixture f;
        if (c.levelsSaved) f.prefs().setInt("unlockedLevels", c.levels);
        if (c.coinsSaved) f.prefs().setFloat("currency", c.coins);
        // Saving clears the dirty flag, so the check further down sees only what opening the menu
        // wrote.
        f.prefs().save();
        f.engine->setTimeScale(0.f);  // left from a paused game
        f.open("MainMenu");
        // The fallback of -1 matches no row, so a default that was never written fails here
        // instead of passing as a lucky value.
        EXPECT_EQ(f.prefs().getInt("unlockedLevels", -1), c.levels);
        EXPECT_FLOAT_EQ(f.prefs().getFloat("currency", -1.f), c.coins);
        EXPECT_EQ(f.prefs().dirty(), !c.levelsSaved || !c.coinsSaved) << "the defaults are not saved explicitly";
        EXPECT_EQ(f.engine->timeScale(), 1.f);
    }
}

// The key has two gates, tested in turn: the consent flag must be set, and the button must have
// been let go.
TEST(MainMenu, BackKeyAsksForTheExitOnlyOnceConsentIsOutOfTheWay) {
    FrontendFixture f;
    f.open("MainMenu");
    // Drops whatever opening the menu asked for, so the log holds only what the key causes.
    f.ads->clearLog();

    // The consent question is still up: the key does nothing.
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_EQ(f.adsLog(), "");
    EXPECT_FALSE(f.shown("ExitPanel"));

    GameConstants::policyPanelOn = true;
    // Press and release are driven separately here, so that two held frames can show that nothing
    // happens before the release.
    f.input->holdScriptButton("Escape", true);
    f.frames(2);
    EXPECT_FALSE(f.shown("ExitPanel")) << "the rule acts on the release";
    f.input->holdScriptButton("Escape", false);
    f.frames(1);
    EXPECT_EQ(f.adsLog(), "interstitial(6)");
    EXPECT_TRUE(f.shown("ExitPanel"));

    // Again with the panel up: the interstitial again, the panel stays.
    f.input->pressScriptButton("Back");
    f.frames(3);
    EXPECT_EQ(f.adsLog(), "interstitial(6) interstitial(6)");
    EXPECT_TRUE(f.shown("ExitPanel"));

    f.call("MainMenu", "NoResumePlay");
    EXPECT_FALSE(f.shown("ExitPanel"));
    EXPECT_FALSE(f.engine->quitRequested());
    // The panel is already closed at this point, so YesExit has to quit by itself, without relying
    // on the panel being up.
    f.call("MainMenu", "YesExit");
    EXPECT_TRUE(f.engine->quitRequested());
}

// The key goes down in ModeSelection and comes up in MainMenu. Acting on the bare release would
// open the exit panel for a press that was meant for the earlier scene.
TEST(MainMenu, ABackKeyPressedInTheSceneBeforeIsNotTheMenus) {
    FrontendFixture f;
    GameConstants::policyPanelOn = true;
    f.open("ModeSelection");
    f.input->holdScriptButton("Escape", true);
    f.frames(1);
    f.call("ModeSelection", "toMainMenu");  // the back button, pressed by that key
    f.frames(2);
    ASSERT_EQ(f.sceneName(), "MainMenu");
    f.ads->clearLog();
    f.input->holdScriptButton("Escape", false);
    f.frames(2);
    EXPECT_FALSE(f.shown("ExitPanel"));
    EXPECT_EQ(f.adsLog(), "");
    f.input->pressScriptButton("Escape");
    f.frames(3);
    EXPECT_TRUE(f.shown("ExitPanel")) << "the next press is";
}

TEST(MainMenu, StoreLinksOpenAndTheMenuStays) {
    FrontendFixture f;
    f.open("MainMenu");
    f.call("MainMenu", "RateUs");
    EXPECT_EQ(f.engine->links().last(), GameConstants::rateUsLink);
    EXPECT_EQ(GameConstants::rateUsLink, "https://play.google.com/store/apps/details?id=com.halvorne.brightpath");
    f.call("MainMenu", "MoreApps");
    EXPECT_EQ(f.engine->links().last(), GameConstants::moreAppsLink);
    f.call("MainMenu", "Marketing");
    // A menu button changes the scene within one frame, so two frames are enough for an unwanted
    // change to show.
    f.frames(2);
    EXPECT_EQ(f.sceneName(), "MainMenu");
    // The log was not cleared after opening, so only interstitials are looked for and other
    // requests may be in it.
    EXPECT_EQ(f.adsLog().find("interstitial"), std::string::npos);
}

// --- the scene graph -----------------------------------------------------------------------

struct Transition {
    // Serves both as the name of the scene to open and as the name of the component the operations
    // are called on.
    const char* from;
    std::vector<const char*> before;  // operations of the same component first (browsing)
    const char* op;
    Value arg;
    const char* to;
    // Seconds on the engine clock from the call to the first frame in the new scene. The tolerance
    // is 1 ms and a frame is about 16.7 ms, so one frame early or late fails.
    double afterSec;                  // when the new scene is in place
    // Whether the overlay is up right after the call, before a single frame has run.
    bool loading;
    // The whole advertisement log from the call until the new scene is in place. It is compared as
    // one string, so an extra request or another order fails.
    const char* ads;
    int mode = -1, level = -1, character = -1;  // -1: not written
};


// Each row runs in its own fixture: seed the state, open the scene, browse, call the operation,
// check what must be true at once, then step until the scene changes and check the rest.
TEST(MenuGraph, EveryTransitionLoadsItsSceneWithItsStateAndAds) {
    const double frame = 1.0 / 60.0;
    const Transition table[] = {
        {"MainMenu", {}, "toLevelSelection", {}, "LevelSelection", frame, false, "interstitial(1)"},
        {"MainMenu", {}, "toModeSelection", {}, "ModeSelection", frame, false, "interstitial(1) showBanner(0)"},
        {"MainMenu", {}, "toCharacterSelection", {}, "CharacterSelection", frame, false, "interstitial(1)"},
        {"MainMenu", {}, "toVehicleSelection", {}, "VehicleSelection", frame, false, "interstitial(1)"},
        {"ModeSelection", {}, "toLevelSelection", {}, "LevelSelection", frame, true, "", 1},
        {"ModeSelection", {}, "selectScene", Value(5), "LevelSelection", frame, false, "", 5},
        {"ModeSelection", {}, "toGamePlay", {}, "GamePlay", frame, true, "", 2},
        {"ModeSelection", {}, "toVehicleSelection", {}, "CharacterSelection", frame, true, "", 2},
        {"ModeSelection", {}, "toMainMenu", {}, "MainMenu", frame, false, ""},
        {"LevelSelection", {}, "selectLevel", Value(1), "GamePlay", 5.0, true, "showNative(8) hideNative(8)", -1, 1},
        {"LevelSelection", {}, "LoadScreen", {}, "GamePlay", 4 * frame, true, ""},
        {"LevelSelection", {}, "toCharacterSelection", {}, "CharacterSelection", frame, true, ""},
        {"LevelSelection", {}, "toVehicleSelection", {}, "VehicleSelection", frame, true, ""},
        {"LevelSelection", {}, "toModeSelection", {}, "ModeSelection", frame, false, ""},
        {"LevelSelection", {}, "toMainMenu", {}, "MainMenu", frame, false, ""},
        {"CharacterSelection", {"nextCar"}, "toGamePlay", {}, "GamePlay", 5.0, true, "showNative(8) hideNative(8)", -1, -1, 2},
        {"CharacterSelection", {"prevCar"}, "toLevelSelection", {}, "LevelSelection", frame, false, "", -1, -1, 4},
        {"CharacterSelection", {}, "toModeSelection", {}, "ModeSelection", frame, false, ""},
        {"CharacterSelection", {}, "toMainMenu", {}, "MainMenu", frame, false, ""},
        {"VehicleSelection", {"nextCar"}, "toLevelSelection", {}, "LevelSelection", frame, false, "", -1, -1, 2},
        {"VehicleSelection", {}, "toMainMenu", {}, "MainMenu", frame, false, ""},
    };
    for (const Transition& t : table) {
        SCOPED_TRACE(std::string(t.from) + "." + t.op);
        FrontendFixture f;
        // Values nobody in the row writes, so a stray write shows.
        GameConstants::activeMode = 7;
        GameConstants::activeLevel = 7;
        // The character is 1 and not 7 because vehicle selection starts from this number: nextCar
        // then goes from 1 to 2, as its row expects.
        GameConstants::activeCharacter = 1;
        f.open(t.from);
        for (const char* b : t.before) f.call(t.from, b);
        f.ads->clearLog();
        AudioSource* click = f.obj("Click")->getComponent<AudioSource>();
        // Opening or browsing can leave the click playing. Stopping it first means that a playing
        // source can only come from the operation under test.
        click->stop();

        const double start = f.engine->clock().now;
        f.call(t.from, t.op, t.arg);
        // LoadScreen is the one operation without the click.
        EXPECT_EQ(click->playing(), std::string(t.op) != "LoadScreen");
        EXPECT_EQ(f.shown("Loading"), t.loading);
        if (t.mode >= 0) {
            EXPECT_EQ(GameConstants::activeMode, t.mode);
        }
        if (t.level >= 0) {
            EXPECT_EQ(GameConstants::activeLevel, t.level) << "written before any wait";
        }
        if (t.character >= 0) {
            EXPECT_EQ(GameConstants::activeCharacter, t.character);
        }

        while (f.sceneName() == t.from && f.engine->clock().now - start < 10.0) f.frames(1);
        // The loop above gives up after 10 s, so a transition that never comes fails here instead
        // of hanging the test.
        EXPECT_EQ(f.sceneName(), t.to);
        EXPECT_NEAR(f.engine->clock().now - start, t.afterSec, 1e-3);
        EXPECT_EQ(f.adsLog(), t.ads);
        // Checked again after the change, since the new scene's start could also have written the
        // state. A field the row leaves at -1 must still hold its seed of 7, 7 or 1.
        EXPECT_EQ(GameConstants::activeMode, t.mode >= 0 ? t.mode : 7);
        EXPECT_EQ(GameConstants::activeLevel, t.level >= 0 ? t.level : 7);
        EXPECT_EQ(GameConstants::activeCharacter, t.character >= 0 ? t.character : 1);
    }
}

TEST(MyTest, TellsTheLogWhenItsPanelComesAndGoes) {
    FrontendFixture f;
    f.open("GamePlay");
    EXPECT_TRUE(f.log().contains("Screen Enabled"));
    // No frame runs between this and the check, so the message has to be logged during the
    // deactivation itself.
    f.obj("Arrived")->setActive(false);
    EXPECT_TRUE(f.log().contains("Screen Disabled"));
}

}  // namespace
}  // namespace bp::test
