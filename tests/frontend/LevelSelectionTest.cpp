// Level selection: the locks from the saved progress, a locked choice, the
// five-second native-advertisement wait and the asynchronous load.
#include "FrontendFixture.h"
#include "frontend/LevelSelection.h"
#include "frontend/RadialLoadingBar.h"
#include "platform/services/AdsNativeView.h"
#include "platform/ui/UiImage.h"

namespace bp::test {
namespace {

// The tests store progress before opening the level scene, because the locks are set at start-up,
// then call its operations by name and step frames. An open level is recorded as the active one
// and shows the loading screen for five seconds before the gameplay scene replaces this one;
// LoadScreen starts the load without that wait. The helper lists the levels whose lock is hidden,
// such as "1 2 3 4" for a saved level of 4, and counts a lock missing from the scene as hidden
// too.
std::string hiddenLocks(FrontendFixture& f) {
    std::string out;
    for (int i = 1; i <= 10; ++i)
        if (!f.shown("Lock" + std::to_string(i))) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out;
}

TEST(LevelSelection, LocksFollowTheSavedLevel) {
    // Level 1 is open with nothing saved, and a saved level beyond the last button, such as 25,
    // simply opens all ten.
    struct Case {
        int saved;  // 0: nothing saved
        const char* hidden;
    } cases[] = {
        {0, "1"},
        {4, "1 2 3 4"},
        {10, "1 2 3 4 5 6 7 8 9 10"},
        {25, "1 2 3 4 5 6 7 8 9 10"},
    };
    for (const Case& c : cases) {
        FrontendFixture f;
        if (c.saved) f.prefs().setInt("unlockedLevels", c.saved);
        // Time is stopped before the scene opens so that the check below can show the scene
        // setting it running again.
        f.engine->setTimeScale(0.f);
        f.open("LevelSelection");
        EXPECT_EQ(hiddenLocks(f), c.hidden) << "saved " << c.saved;
        EXPECT_EQ(f.engine->timeScale(), 1.f);
    }
}

TEST(LevelSelection, ALockedChoiceShowsTheNoticeAndAButtonOfTheSceneClosesIt) {
    FrontendFixture f;
    f.prefs().setInt("unlockedLevels", 4);
    f.open("LevelSelection");
    f.ads->clearLog();
    f.call("LevelSelection", "selectLevel", Value(5));
    EXPECT_TRUE(f.obj("Click")->getComponent<AudioSource>()->playing());
    EXPECT_TRUE(f.shown("LockedPanel"));
    EXPECT_FALSE(f.shown("LevelButtons"));
    EXPECT_EQ(GameConstants::activeLevel, 1);
    EXPECT_FALSE(f.shown("Loading"));
    // Six seconds outlast the five-second wait, so a locked choice that had started it would have
    // changed the scene by now.
    f.runFor(6.0);
    EXPECT_EQ(f.sceneName(), "LevelSelection");
    EXPECT_EQ(f.adsLog(), "");
    // Registered with its answer, as a button or a script reads it.
    EXPECT_FALSE(f.call("LevelSelection", "checkIfLocked", Value(5)).asBool());
    // The answer is true for an open level, whatever the name suggests: with 4 saved, level 5
    // gives false and level 4 gives true.
    EXPECT_TRUE(f.call("LevelSelection", "checkIfLocked", Value(4)).asBool());

    // The notice's close button: two switches of the scene.
    f.call("ActiveSwitch", "hide");
    f.obj("LevelButtons")->setActive(true);
    EXPECT_FALSE(f.shown("LockedPanel"));
}

TEST(LevelSelection, TheWaitLastsFiveSecondsWithOrWithoutTheAdvertisement) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "ads removed" : "ads on");
        FrontendFixture f;
        f.prefs().setInt("unlockedLevels", 4);
        if (removed) f.prefs().setInt("removeAds", 1);
        f.open("LevelSelection");
        f.ads->clearLog();
        AdsNativeView* view = f.obj("NativeAd")->getComponent<AdsNativeView>();
        RadialLoadingBar* bar = f.find<RadialLoadingBar>();
        UiImage* ring = f.obj("Ring")->getComponent<UiImage>();
        f.call("LevelSelection", "selectLevel", Value(4));
        EXPECT_EQ(GameConstants::activeLevel, 4);
        EXPECT_TRUE(f.shown("Loading"));
        EXPECT_EQ(view->enabled(), !removed);
        EXPECT_EQ(f.adsLog(), removed ? "" : "showNative(8)");

        // 150 frames are 2.5 s, half of the five-second wait.
        f.frames(150);
        EXPECT_NEAR(bar->currentAmount, 0.5f, 0.01f) << "the bar fills with the wait";
        EXPECT_NEAR(ring->fillAmount, bar->currentAmount, 1e-6f);
        EXPECT_EQ(f.text("Percent"), "50%");
        // This makes 299 frames in all, one short of five seconds, so the old scene must still
        // stand.
        f.frames(149);
        EXPECT_EQ(f.sceneName(), "LevelSelection");
        if (!removed) {
            EXPECT_TRUE(f.ads->nativeShowing(*view, 8));
        }
        f.frames(1);
        EXPECT_EQ(f.sceneName(), "GamePlay");
        // The native advertisement is hidden even when ads are removed and it was never shown.
        EXPECT_EQ(f.adsLog(), removed ? "hideNative(8)" : "showNative(8) hideNative(8)");
    }
}

TEST(LevelSelection, LoadScreenReachesTheGameplaySceneOnce) {
    FrontendFixture f;
    f.open("LevelSelection");
    RadialLoadingBar* bar = f.find<RadialLoadingBar>();
    // Cleared so that the line counts at the end cover only what the load itself logs.
    f.log().clear();
    f.call("LevelSelection", "LoadScreen");
    EXPECT_TRUE(f.shown("Loading"));
    EXPECT_FLOAT_EQ(f.call("LevelSelection", "asyncProgress").asNumber(), 0.f);
    // The bar shows the load's own progress while the old scene still stands; the
    // frame that reads 0.9 is the one the new scene replaces it in.
    std::vector<float> seen;
    // The bar belongs to the old scene, so the scene's name is checked before each read. The limit
    // of ten ends the loop if the load never finishes.
    for (int i = 0; i < 10 && f.sceneName() == "LevelSelection"; ++i) {
        seen.push_back(bar->currentAmount);
        f.frames(1);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.f, 0.f, 0.3f, 0.6f}));
    EXPECT_EQ(f.sceneName(), "GamePlay");
    // Half a second more gives a repeated load time to show up in the counts below.
    f.frames(30);
    EXPECT_EQ(f.sceneName(), "GamePlay");
    EXPECT_EQ(f.linesSaying("Screen Enabled"), 1) << "the gameplay scene came once";
    EXPECT_EQ(f.linesSaying("1"), 1);
}

}  // namespace
}  // namespace bp::test
