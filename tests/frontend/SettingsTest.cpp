// Settings: the saved sound and graphics choices applied at every start, the
// graphics mode reaching the gameplay scene's light and post-processing, the
// control-type looks, and the free coins of completed rewarded videos.
#include "FrontendFixture.h"
#include "frontend/MenuHelpers.h"
#include "frontend/Settings.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessLayer.h"

namespace bp::test {
namespace {

// What the two switches act on, read in one go: the music's mute, the sun's shadows, the
// post-processing volume object and the camera's layer.
struct Look {
    bool muted, shadows, volume, layer;
};

// Only hard shadows count as shadows here; any other mode reads as false.
Look lookOf(FrontendFixture& f) {
    return {f.obj("Music")->getComponent<AudioSource>()->mute,
            f.obj("Sun")->getComponent<Light>()->shadows == ShadowMode::Hard, f.shown("Look"),
            f.obj("Camera")->getComponent<PostProcessLayer>()->enabled()};
}

// The stored graphics number is 1 for the light mode and 0 for the full mode. An empty store must
// therefore end with isShadowActive at 1, LightMode shown and, in gameplay, no shadows.
TEST(Settings, FirstStartStoresAndAppliesMusicOnAndTheLightMode) {
    for (const char* scene : {"MenuSettings", "GamePlay"}) {
        SCOPED_TRACE(scene);
        FrontendFixture f;
        f.open(scene);
        EXPECT_EQ(f.prefs().getInt("isSoundActive", -1), 1);
        EXPECT_EQ(f.prefs().getInt("isShadowActive", -1), 1);
        EXPECT_FALSE(f.prefs().dirty()) << "the graphics choice is saved";
        const Look look = lookOf(f);
        EXPECT_FALSE(look.muted);
        EXPECT_TRUE(f.shown("SoundOn"));
        EXPECT_FALSE(f.shown("SoundOff"));
        EXPECT_FALSE(f.shown("FullMode"));
        EXPECT_TRUE(f.shown("LightMode"));
        // The menu scene's light and post-processing keep the look their scene gives them, which
        // reads as true for all three. In gameplay the light mode turns all three off.
        const bool gameplay = std::string(scene) == "GamePlay";
        // Only the gameplay scene's light and post-processing follow the switch.
        EXPECT_EQ(look.shadows, !gameplay);
        EXPECT_EQ(look.volume, !gameplay);
        EXPECT_EQ(look.layer, !gameplay);
    }
}

TEST(Settings, FullModeChosenInAMenuShowsInTheGameplayScene) {
    FrontendFixture f;
    f.open("MenuSettings");
    // The menu's light starts with hard shadows, which would look the same as full mode being
    // applied to it. With shadows off beforehand, a stray write shows.
    f.obj("Sun")->getComponent<Light>()->shadows = ShadowMode::None;
    f.call("Settings", "toggleShadows", Value(false));
    EXPECT_EQ(f.prefs().getInt("isShadowActive", -1), 0);
    EXPECT_FALSE(f.prefs().dirty());
    EXPECT_TRUE(f.shown("FullMode"));
    EXPECT_FALSE(f.shown("LightMode"));
    EXPECT_FALSE(lookOf(f).shadows) << "a menu's own light is left alone";

    // The store is kept when the next scene opens, so the saved 0 is what brings the full mode
    // into gameplay.
    f.open("GamePlay");
    const Look look = lookOf(f);
    EXPECT_TRUE(look.shadows);
    EXPECT_TRUE(look.volume);
    EXPECT_TRUE(look.layer);

    // Inside the gameplay scene the switch takes effect within the call; no frame runs before the
    // look is read.
    f.call("Settings", "toggleShadows", Value(true));
    const Look light = lookOf(f);
    EXPECT_FALSE(light.shadows);
    EXPECT_FALSE(light.volume);
    EXPECT_FALSE(light.layer);
}

TEST(Settings, SoundSwitchMutesTheMusicAndIsKeptForTheNextScene) {
    FrontendFixture f;
    f.open("MenuSettings");
    f.call("Settings", "toggleSound", Value(false));
    EXPECT_TRUE(lookOf(f).muted);
    EXPECT_EQ(f.prefs().getInt("isSoundActive", -1), 0);
    EXPECT_FALSE(f.shown("SoundOn"));
    EXPECT_TRUE(f.shown("SoundOff"));
    f.open("GamePlay");
    EXPECT_TRUE(lookOf(f).muted);
}

TEST(Settings, ControlTypeLooks) {
    // The selected look is element 1; every number but 2 and 3 is left/right.
    struct Case {
        int type;
        bool lr, steer, tilt;  // selected
    } cases[] = {{1, true, false, false}, {2, false, true, false}, {3, false, false, true},
                 {7, true, false, false}, {0, true, false, false}};
    // All cases share one visit, so each also shows that the look selected before is taken down:
    // going from 2 to 3 must turn Steer1 off.
    FrontendFixture f;
    f.open("MenuSettings");
    for (const Case& c : cases) {
        f.call("Settings", "setControlType", Value(c.type));
        EXPECT_EQ(GameConstants::activeControlType, c.type);
        // Each control has two objects, with 1 for the selected look and 0 for the plain one.
        // Exactly one of the pair may be shown.
        for (auto [name, selected] : {std::pair{"LR", c.lr}, {"Steer", c.steer}, {"Tilt", c.tilt}}) {
            EXPECT_EQ(f.shown(std::string(name) + "1"), selected) << c.type << " " << name;
            EXPECT_EQ(f.shown(std::string(name) + "0"), !selected) << c.type << " " << name;
        }
    }
    EXPECT_EQ(f.prefs().find("activeControlType"), nullptr) << "not saved";

    // A later visit shows the choice kept from before, not the scene's first look.
    GameConstants::activeControlType = 3;
    f.open("MenuSettings");
    EXPECT_TRUE(f.shown("Tilt1"));
    EXPECT_FALSE(f.shown("LR1"));
}

// Each completed video adds 200, so 650 becomes 850 and then 1050.
TEST(Settings, TwoCompletedVideosGrantFourHundred) {
    FrontendFixture f;
    f.prefs().setFloat("currency", 650.f);
    f.open("MenuSettings");
    Settings* s = f.find<Settings>();
    EXPECT_EQ(f.text("Coins"), "650");
    f.call("Settings", "toggleConfirmScreen", Value(true));
    f.call("Settings", "loadRewardedVideo");
    // The steps of 1.9 s and 0.2 s close in on the wait of about two seconds between asking for
    // the video and registering the listener.
    f.runFor(1.9);
    EXPECT_FALSE(s->rewardListenerRegistered());
    f.runFor(0.2);
    EXPECT_TRUE(s->rewardListenerRegistered());
    // A second registration would pay twice for one video, taking 650 to 1050 at the first
    // completion.
    f.call("Settings", "loadRewardListener");
    EXPECT_EQ(f.ads->rewardedCompletedHandlerCount(), 1u) << "one registration however often";

    for (float expected : {850.f, 1050.f}) {
        f.ads->setReadyForScript(7, true);
        f.ads->clearLog();
        f.log().clear();
        f.call("Settings", "ShowMediatedRewarded");
        EXPECT_EQ(f.adsLog(), "showRewarded(7)");
        f.frames(1);
        ASSERT_TRUE(f.ads->completeShowingRewarded());
        EXPECT_FLOAT_EQ(f.prefs().getFloat("currency"), expected);
        EXPECT_FALSE(f.prefs().dirty());
        EXPECT_FALSE(f.shown("ConfirmPanel"));
        EXPECT_EQ(f.log().lines(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        // The coins are stored during the completion call, but the text is given one more frame to
        // follow.
        f.frames(1);
        EXPECT_EQ(f.text("Coins"), menu::floatText(expected));
        // Outlasts another two-second registration, had the show started one; the handler count
        // after the loop would then be 2.
        f.runFor(2.1);
    }
    EXPECT_EQ(f.text("Coins"), "1050");
    EXPECT_EQ(f.ads->rewardedCompletedHandlerCount(), 1u);

    // Leaving the scene takes the registration with it.
    f.open("MenuSettings");
    EXPECT_EQ(f.ads->rewardedCompletedHandlerCount(), 0u);
}

TEST(Settings, NoVideoSaysSoAndGrantsNothing) {
    FrontendFixture f;
    f.open("MenuSettings");
    f.ads->setReadyForScript(7, false);
    f.ads->clearLog();
    f.call("Settings", "ShowMediatedRewarded");
    EXPECT_EQ(f.text("RewardText"), "No Reward At the Moment Or No Internet!");
    EXPECT_EQ(f.adsLog(), "");
    // Runs past the two-second wait to show that the message is not replaced or cleared later.
    f.runFor(3.0);
    EXPECT_EQ(f.text("RewardText"), "No Reward At the Moment Or No Internet!");
    // The fallback comes back, so the currency key was not even created.
    EXPECT_EQ(f.prefs().getFloat("currency", -1.f), -1.f);
}

TEST(Settings, CurrencyTextFollowsTheStoreWithoutRebuildingEveryFrame) {
    FrontendFixture f;
    f.open("MenuSettings");
    // Nothing has stored a currency yet, and the missing key reads as 0.
    EXPECT_EQ(f.text("Coins"), "0");
    f.prefs().setFloat("currency", 699.5f);
    f.frames(1);
    EXPECT_EQ(f.text("Coins"), "699.5");
    // Very large amounts switch to exponent form, while whole numbers carry no decimal point.
    EXPECT_EQ(menu::floatText(1e10f), "1e+10");
    EXPECT_EQ(menu::floatText(-3.f), "-3");
}

}  // namespace
}  // namespace bp::test
