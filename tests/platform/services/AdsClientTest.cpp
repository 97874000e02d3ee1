/*
 * Drives LocalAdsClient frame by frame through AdsFixture and checks what it reports, draws and
 * logs. An advertisement's path is a request, a load delay, a ready placement, a show that uses
 * the readiness up, and a close or a reward. setReadyForScript cuts the wait short, so a test
 * about showing or closing can start at once. Time advances through the frames a test runs, so a
 * deadline is checked one frame before it and again on it. The tests cover loading, rewards and
 * their handlers, the close button and its keys, banners and native views, consent and the call
 * log. The last one runs a native view through real scene files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AdsFixture.h"
#include "platform/core/Input.h"

namespace bp::test {
namespace {

using Kind = LocalAdsClient::OverlayItem::Kind;
using FullScreen = LocalAdsClient::FullScreen;

// GoogleTest builds a new object for each TEST_F, so no client, engine or subscription carries
// over from one test to the next. Inheriting the fixture lets test bodies use ads, engine and
// frames directly.
struct Ads : AdsFixture, ::testing::Test {};

// --- loading -------------------------------------------------------------------------------

struct LoadCase {
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // just letters, digits or underscores.
    const char* name;
    // At 0 the game clock stands still, yet the load must still finish, which shows that the delay
    // counts real time and not scaled time.
    float timeScale;
};

// Holds no fixture of its own, since the parameter has to be applied to the engine before the
// first frame; the test body builds an AdsFixture instead.
class Loading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Loading, ARequestedRewardedVideoIsReadyHalfASecondOfRealTimeLater) {
    AdsFixture f;
    f.engine->setTimeScale(GetParam().timeScale);
    f.ads->loadRewarded(7);
    EXPECT_FALSE(f.ads->isRewardedReady(7));
    // Stops one frame short of the delay, so that the single frame after it pins the exact moment.
    // A load that came a frame early or a frame late would fail one of the two checks.
    f.frames(AdsFixture::framesIn(LocalAdsClient::kLoadDelaySec) - 1);
    EXPECT_FALSE(f.ads->isRewardedReady(7)) << "ready early";
    f.frames(1);
    EXPECT_TRUE(f.ads->isRewardedReady(7)) << "not ready after the delay";
    EXPECT_FALSE(f.ads->isRewardedReady(8)) << "only the placement asked for";
}

INSTANTIATE_TEST_SUITE_P(TimeScales, Loading,
                         ::testing::Values(LoadCase{"running", 1.f}, LoadCase{"paused", 0.f}, LoadCase{"slow", 0.25f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Ads, InterstitialsOfTheConfigurationLoadAtInitialisationAndAgainAfterEachShow) {
    // Sixty frames give a load time to finish if one had been started without initialize.
    frames(60);
    EXPECT_FALSE(ads->isInterstitialReady(2)) << "nothing loads before the service starts";
    ads->showInterstitial(2);
    EXPECT_EQ(ads->fullScreen(), FullScreen::None) << "an interstitial not ready shows nothing";

    ads->initialize(false);
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    // Placements 1 to 6 are the interstitials that initialize loads by itself. 0 and 7 sit just
    // outside that range and must stay unready, because nobody asked for them.
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(ads->isInterstitialReady(i)) << i;
    EXPECT_FALSE(ads->isInterstitialReady(0)) << "the banner placement is no interstitial";
    EXPECT_FALSE(ads->isInterstitialReady(7));

    ads->showInterstitial(3);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial);
    EXPECT_EQ(ads->fullScreenIndex(), 3);
    EXPECT_FALSE(ads->isInterstitialReady(3)) << "showing used it up";
    // The interstitial is still on the screen here. Its replacement starts loading when the show
    // uses the old one up, not when the advertisement closes.
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    EXPECT_TRUE(ads->isInterstitialReady(3)) << "the next one loads at once";

    // A second full-screen request while one covers the screen is skipped.
    ads->showInterstitial(4);
    EXPECT_EQ(ads->fullScreenIndex(), 3);
    EXPECT_TRUE(ads->isInterstitialReady(4)) << "a skipped show keeps its advertisement";
    // Placement 7 is made ready first, so the covered screen is the one reason left for refusing
    // the video. The refusal must leave that readiness in place.
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial);
    EXPECT_TRUE(ads->isRewardedReady(7));
}

TEST_F(Ads, OfflineNothingEverFillsButScriptsStillDecide) {
    // A second, separate fixture that starts offline. The inherited ads member stays online and is
    // used further down for the switch between the two states.
    AdsFixture off(LocalAdsOptions{true, {1, 2}});
    off.ads->initialize(true);
    off.ads->loadRewarded(7);
    auto banner = std::make_shared<AdsBannerView>();
    off.ads->showBanner(0, banner);
    AdsNativeView& view = off.nativeView("Native");
    off.ads->showNative(&view, 8);
    // Ten seconds is twenty times the half-second load delay, so anything still empty afterwards
    // was held back and is not merely late.
    off.frames(framesIn(10.0));
    EXPECT_FALSE(off.ads->isRewardedReady(7));
    EXPECT_FALSE(off.ads->isInterstitialReady(1));
    EXPECT_FALSE(off.ads->bannerShowing());
    EXPECT_FALSE(off.ads->nativeShowing(view, 8));
    EXPECT_TRUE(off.ads->layout(off.engine->screenSize()).empty()) << "nothing drawn";

    // Readiness set by a script wins over being offline and needs no frame to take effect.
    off.ads->setReadyForScript(7, true);
    EXPECT_TRUE(off.ads->isRewardedReady(7));

    // Going offline takes back what had loaded.
    ads->loadRewarded(8);
    frames(framesIn(1.0));
    ASSERT_TRUE(ads->isRewardedReady(8));
    ads->setOffline(true);
    EXPECT_FALSE(ads->isRewardedReady(8));
    ads->loadRewarded(8);
    frames(framesIn(2.0));
    EXPECT_FALSE(ads->isRewardedReady(8));
    ads->setOffline(false);
    // One frame is enough, because the request made offline was kept and its delay ran out during
    // the two seconds before. Going back online does not start the wait again.
    frames(1);
    EXPECT_TRUE(ads->isRewardedReady(8)) << "the request made offline completes once back online";
}

TEST_F(Ads, ScriptReadinessHoldsAPlacementUnreadyUntilSetReadyAgain) {
    // False is a lasting hold and not a one-time reset: the load requested next runs out its delay
    // several times over and still does not make the placement ready.
    ads->setReadyForScript(8, false);
    ads->loadRewarded(8);
    frames(framesIn(3.0));
    EXPECT_FALSE(ads->isRewardedReady(8)) << "no fill for that placement";
    ads->setReadyForScript(8, true);
    EXPECT_TRUE(ads->isRewardedReady(8)) << "ready at once, without a frame";
    ads->showRewarded(8);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Rewarded);
    EXPECT_FALSE(ads->isRewardedReady(8));
    // The video has to leave the screen and its readiness is already used up, so the load that
    // follows starts from an empty placement.
    ads->closeShowing();
    ads->loadRewarded(8);
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    EXPECT_TRUE(ads->isRewardedReady(8)) << "after true, loads behave as usual";

    // Valid placements run from 0 to kMaxPlacements - 1. The two values just outside must be
    // ignored when set and read as not ready, without touching memory beyond the range.
    ads->setReadyForScript(-1, true);
    ads->setReadyForScript(AdsClient::kMaxPlacements, true);
    EXPECT_FALSE(ads->isRewardedReady(-1));
    EXPECT_FALSE(ads->isRewardedReady(AdsClient::kMaxPlacements));
}

// --- rewarded videos and their notification ------------------------------------------------

TEST_F(Ads, OnlyAFinishedVideoSendsTheNotificationAndItClosesItselfAfterwards) {
    RewardCounter& gameplay = counter("GamePlayManager");
    RewardCounter& settings = counter("Settings");
    subscribe(gameplay);
    subscribe(settings);
    engine->setTimeScale(0.f);  // a rewarded video is watched with the game paused

    ads->setReadyForScript(8, true);
    ads->showRewarded(8);
    ASSERT_EQ(ads->fullScreen(), FullScreen::Rewarded);
    EXPECT_TRUE(ads->coversScreen());
    // The countdown is rounded up to whole seconds. It starts at 5, and one frame before the end,
    // with a small fraction of a second left, it still reads 1 and not 0.
    EXPECT_TRUE(shows("Reward in 5 s"));
    frames(framesIn(LocalAdsClient::kRewardedLengthSec) - 1);
    EXPECT_EQ(gameplay.rewards, 0) << "before the countdown ends";
    EXPECT_TRUE(shows("Reward in 1 s"));
    frames(1);
    EXPECT_EQ(gameplay.rewards, 1);
    EXPECT_EQ(settings.rewards, 1) << "every subscribed handler hears it";
    EXPECT_TRUE(ads->rewardGranted());
    EXPECT_TRUE(shows("Reward granted"));

    // After the reward the video stays up for the linger time and then closes by itself. The frame
    // counts check that it goes exactly on the last frame of that time.
    frames(framesIn(LocalAdsClient::kRewardedLingerSec) - 1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Rewarded);
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::None);
    // Runs on well past the close to catch a countdown that kept going and granted a second time.
    frames(framesIn(10.0));
    EXPECT_EQ(gameplay.rewards, 1) << "one video, one notification";
}

TEST_F(Ads, ClosingAVideoEarlyGrantsNothing) {
    RewardCounter& c = counter("Settings");
    subscribe(c);
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    // 4.9 s leaves a tenth of a second of the five-second countdown, so the tap lands shortly
    // before the reward would be granted.
    frames(framesIn(4.9));
    tap(closeButton());
    EXPECT_EQ(ads->fullScreen(), FullScreen::None) << "the close button works at any time";
    frames(framesIn(10.0));
    EXPECT_EQ(c.rewards, 0);

    // The first show used the readiness up, so it is set again. This second round closes through
    // closeShowing and must forfeit the reward just as the button does.
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    frames(10);
    EXPECT_TRUE(ads->closeShowing());
    frames(framesIn(10.0));
    EXPECT_EQ(c.rewards, 0);
    EXPECT_FALSE(ads->closeShowing()) << "nothing left to close";
}

TEST_F(Ads, ScriptsFinishTheShowingVideoAtOnce) {
    RewardCounter& c = counter("GamePlayManager");
    subscribe(c);
    EXPECT_FALSE(ads->completeShowingRewarded()) << "no video showing";
    // Script readiness belongs to the placement and not to a kind of advertisement, so the same
    // call lets an interstitial show on 8 here and a video further down.
    ads->setReadyForScript(8, true);
    ads->showInterstitial(8);  // what shows is an interstitial, not a video
    EXPECT_FALSE(ads->completeShowingRewarded());
    ads->closeShowing();
    ads->setReadyForScript(8, true);
    ads->showRewarded(8);
    frames(3);
    // Finishes the video without waiting for the countdown or the linger time: the reward goes out
    // and the screen is free by the time the call returns.
    EXPECT_TRUE(ads->completeShowingRewarded());
    EXPECT_EQ(c.rewards, 1) << "delivered inside the call, on the calling thread";
    EXPECT_FALSE(ads->coversScreen());
    frames(framesIn(10.0));
    EXPECT_EQ(c.rewards, 1);
}

TEST_F(Ads, HandlersAreKnownByOwnerAndNameAndGoneOwnersAreNeverCalled) {
    RewardCounter& settings = counter("Settings");
    RewardCounter& gameplay = counter("GamePlayManager");
    subscribe(settings);
    // A registration is identified by owner and handler name together. The same pair twice counts
    // once, while the same name on another owner is a registration of its own, which gives 2
    // below.
    subscribe(settings);  // registering again keeps a single registration
    subscribe(gameplay);
    EXPECT_EQ(ads->rewardedCompletedHandlerCount(), 2u);
    EXPECT_TRUE(ads->isSubscribedRewardedCompleted(settings, "testReward"));
    EXPECT_FALSE(ads->isSubscribedRewardedCompleted(settings, "other"));

    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    ads->completeShowingRewarded();
    EXPECT_EQ(settings.rewards, 1);
    EXPECT_EQ(gameplay.rewards, 1);

    // A freshly made handler of the same pair removes the subscription.
    ads->unsubscribeRewardedCompleted(gameplay, std::string("test") + "Reward");
    EXPECT_EQ(ads->rewardedCompletedHandlerCount(), 1u);

    // The settings scene goes away without unsubscribing: its handler must not run.
    scene().destroy(settings.object());
    frames(1);
    // One registration was left after the unsubscribe, and its owner has just been destroyed. The
    // client drops it by itself, so the count falls from 1 to 0.
    EXPECT_EQ(ads->rewardedCompletedHandlerCount(), 0u);
    RewardCounter& later = counter("Later");
    subscribe(later);
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    ads->completeShowingRewarded();
    EXPECT_EQ(gameplay.rewards, 1) << "unsubscribed";
    EXPECT_EQ(later.rewards, 1);
}

TEST_F(Ads, AHandlerMayChangeTheSubscriptionsAndAskForTheNextVideo) {
    RewardCounter& first = counter("First");
    RewardCounter& second = counter("Second");
    RewardCounter& third = counter("Third");
    // The first handler removes the second and adds the third, then asks for the
    // next video at once (as the settings panel does).
    ads->subscribeRewardedCompleted(first, "testReward", [&] {
        ++first.rewards;
        ads->unsubscribeRewardedCompleted(second, "testReward");
        subscribe(third);
        ads->loadRewarded(7);
        ads->showRewarded(7);  // not ready yet, and the finished one still covers the screen
    });
    subscribe(second);
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    ASSERT_TRUE(ads->completeShowingRewarded());
    EXPECT_EQ(first.rewards, 1);
    EXPECT_EQ(second.rewards, 0) << "removed before its turn";
    EXPECT_EQ(third.rewards, 0) << "was not subscribed when the video finished";
    EXPECT_FALSE(ads->coversScreen());
    // The load requested inside the handler must survive the closing of the finished video, which
    // happens after the handler returns.
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    EXPECT_TRUE(ads->isRewardedReady(7)) << "the next video asked for from the handler";
    ads->showRewarded(7);
    ads->completeShowingRewarded();
    // The first handler runs again and subscribes third once more. That pair is already
    // registered, so third is called once and ends at 1.
    EXPECT_EQ(first.rewards, 2);
    EXPECT_EQ(third.rewards, 1);
}

// --- interstitial close button -------------------------------------------------------------

TEST_F(Ads, TheInterstitialClosesOnlyAfterTwoSecondsAndOnlyFromItsButton) {
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    // Leaves two frames before the button starts to work, which the tap below uses up for its
    // press and its release.
    frames(framesIn(LocalAdsClient::kInterstitialClosableAfterSec) - 2);
    EXPECT_FALSE(ads->closeButtonWorks());
    EXPECT_FALSE(item(Kind::CloseButton)->enabled);
    EXPECT_STREQ(item(Kind::CloseButton)->text.data(), "1") << "counts down";
    tap(closeButton());  // released on the last frame before the two seconds
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial) << "closed too early";
    // The tap's own frames carried the clock to the two seconds. The button works from now on, but
    // the tap that came too early is not honoured afterwards.
    EXPECT_TRUE(ads->closeButtonWorks());
    EXPECT_STREQ(item(Kind::CloseButton)->text.data(), "X");

    tap(engine->screenSize() * 0.5f);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial) << "a tap beside the button";
    // Pressed on the button, dragged off before letting go.
    ads->setPointer(closeButton(), true);
    frames(1);
    ads->setPointer({10.f, 10.f}, false);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial);

    tap(closeButton());
    EXPECT_EQ(ads->fullScreen(), FullScreen::None);
}

TEST_F(Ads, TheBackKeyEnterAndThePadCloseItOnceItWorksAndTheGameNeverSeesThatPress) {
    // "Back" is what Escape, a phone's back key and the pad's B also make.
    for (const char* key : {"Escape", "Back", "Pad B", "Return", "Keypad Enter", "Pad A"}) {
        SCOPED_TRACE(key);
        ads->setReadyForScript(1, true);
        ads->showInterstitial(1);
        Input& in = engine->input();
        // Adds up each pressed, held and released state the game could read, over both presses. It
        // must end at 0, so the release has to be hidden as well as the press, also for the press
        // that was refused.
        int seen = 0;  // presses and releases the game read
        auto press = [&](const char* name) {
            in.setButton(InputSource::Script, name, true);
            frames(1);
            seen += in.pressed(name) + in.held(name);
            in.setButton(InputSource::Script, name, false);
            frames(1);
            seen += in.released(name);
            frames(1);
        };
        frames(framesIn(1.0));
        press(key);
        EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial) << "not before the close button works";
        // With the first second this makes 2.5 s, past the two seconds after which the close
        // button works.
        frames(framesIn(1.5));
        press(key);
        EXPECT_EQ(ads->fullScreen(), FullScreen::None);
        EXPECT_EQ(seen, 0) << "the key that closed the advertisement (or was swallowed by it) reached the game";
        // Guards against hiding a key for too long: once the advertisement is gone, the same key
        // must reach the game on its next press.
        in.setButton(InputSource::Script, key, true);
        frames(1);
        EXPECT_TRUE(in.pressed(key)) << "the next press, with nothing on the screen, is the game's again";
        // Lets go of the key and runs two frames, so that the next key in the loop starts with
        // nothing held.
        in.setButton(InputSource::Script, key, false);
        frames(2);
    }
}

// A button that puts a video up when its key or finger arrives, as a "watch a video"
// button does in the UI's turn of the frame, before the advertisement's.
class WatchButton : public EngineSystem {
public:
    // Not owned; the engine owns the client. It is set once the client exists and must be set
    // before a frame in which Return arrives.
    LocalAdsClient* ads = nullptr;
    void beginFrame(Engine& engine) override {
        if (engine.input().arrivingPress("Return")) ads->showRewarded(7);
    }
};

TEST(AdsOpening, ThePressThatPutTheVideoUpDoesNotCloseIt) {
    Registry registry;
    // The types are registered before the engine is built on the registry.
    registerAdsTypes(registry);
    Engine engine(registry, EngineOptions{});
    auto watch = std::make_unique<WatchButton>();
    WatchButton* button = watch.get();
    // Added before the client so that its turn in the frame comes first. The video is then already
    // up when the client looks at the very press that opened it, which is the case under test.
    engine.addSystem(std::move(watch));
    auto client = std::make_unique<LocalAdsClient>(engine);
    LocalAdsClient* ads = client.get();
    engine.addSystem(std::move(client));
    button->ads = ads;
    // The tap that pressed the button comes up in the frame the video opens in.
    LocalAdsClient::PointerState tapState;
    tapState.began = tapState.ended = true;
    bool fed = false;
    // Returning false means there is no new pointer state in this frame. The fed flag hands out
    // each state once, so that one tap is not read as a new tap in each frame.
    ads->setPointerSource([&](LocalAdsClient::PointerState& s) {
        if (fed) return false;
        s = tapState;
        fed = true;
        return true;
    });
    ads->setReadyForScript(7, true);
    auto frame = [&] { engine.runFrame(1.f / 60.f); };
    frame();
    fed = true;
    frame();
    // The video's close button is where that finger was: still not a press on it.
    for (const auto& item : ads->layout(engine.screenSize()))
        if (item.kind == LocalAdsClient::OverlayItem::Kind::CloseButton) tapState.downAt = tapState.at = (item.min + item.max) * 0.5f;
    engine.input().setButton(InputSource::Script, "Return", true);
    fed = false;
    frame();
    ASSERT_EQ(ads->fullScreen(), FullScreen::Rewarded) << "the button put the video up";
    // The key comes up one frame after the video opened. That release belongs to the press that
    // opened it and must not close it either.
    engine.input().setButton(InputSource::Script, "Return", false);
    frame();
    EXPECT_EQ(ads->fullScreen(), FullScreen::Rewarded) << "the key and the tap that opened it closed it at once";
}

TEST_F(Ads, TheRewardedVideoClosedByTheBackKeyGrantsNothing) {
    RewardCounter& c = counter("Settings");
    subscribe(c);
    ads->setReadyForScript(7, true);
    ads->showRewarded(7);
    // Two seconds into a video of five, so closing here is early and forfeits the reward.
    frames(framesIn(2.0));
    engine->input().setButton(InputSource::Script, "Back", true);
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::None) << "the back key is its close button";
    engine->input().setButton(InputSource::Script, "Back", false);
    // Two seconds before the close and five after it make seven, more than the video's length. A
    // countdown still running behind the closed video would show up as a reward.
    frames(framesIn(5.0));
    EXPECT_EQ(c.rewards, 0);
}

TEST_F(Ads, AClickThatComesAndGoesBetweenTwoFramesClosesIt) {
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    frames(framesIn(2.5));
    // A mouse click or a quick tap: down and up before the frame reads the finger,
    // with the pointer never resting on the button before.
    LocalAdsClient::PointerState tapState;
    bool fed = false;
    // Stands for a platform that reports each pointer change once. The test sets fed to false
    // whenever a new state is to be delivered.
    ads->setPointerSource([&](LocalAdsClient::PointerState& s) {
        if (fed) return false;
        s = tapState;
        fed = true;
        return true;
    });
    tapState.down = false;
    // Began and ended together, with down false, describe a whole click between two frames. A
    // client that looked at down alone would miss it.
    tapState.began = tapState.ended = true;
    tapState.downAt = tapState.at = {10.f, 10.f};
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial) << "a tap away from the button";
    fed = false;
    tapState.downAt = tapState.at = closeButton();
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::None);

    // Down on the button in one frame, up on it in a later one: the press is where it began.
    ads->setReadyForScript(1, true);
    ads->showInterstitial(1);
    frames(framesIn(2.5));
    fed = false;
    // Clears the ended flag left from the click before; otherwise this press would count as
    // released in the same frame.
    tapState = {};
    tapState.down = tapState.began = true;
    tapState.downAt = tapState.at = closeButton();
    frames(1);
    fed = false;
    // The position is left on the button, where the press began, so the release completes a press
    // that started one frame earlier.
    tapState.down = tapState.began = false;
    tapState.ended = true;
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::None);
}

TEST_F(Ads, WithoutAFedPointerThePointerButtonOfTheInputIsUsed) {
    ads->setReadyForScript(2, true);
    ads->showInterstitial(2);
    // Three seconds is past the time the close button starts to work, so the place of the press is
    // what keeps the interstitial open.
    frames(framesIn(3.0));
    // Headless there is no pointer position: the centre of the screen, as the
    // script finger, is away from the close button.
    engine->input().setButton(InputSource::Script, "Pointer", true);
    frames(1);
    engine->input().setButton(InputSource::Script, "Pointer", false);
    frames(1);
    EXPECT_EQ(ads->fullScreen(), FullScreen::Interstitial);
}

// --- banners and native advertisements -------------------------------------------------------

TEST_F(Ads, OneBannerAtATimeAndHidingAViewWithoutOneIsNothing) {
    ads->hideBanner(nullptr);  // before any banner: nothing to hide
    auto first = std::make_shared<AdsBannerView>();
    ads->showBanner(0, first);
    EXPECT_FALSE(ads->bannerShowing()) << "still loading";
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    EXPECT_TRUE(ads->bannerShowingIn(first));
    const auto* strip = item(Kind::Panel);
    ASSERT_NE(strip, nullptr);
    // Screen y grows downwards: the bottom edge is the screen height and the top edge is 0, as the
    // check of the second banner shows.
    EXPECT_FLOAT_EQ(strip->max.y, engine->screenSize().y) << "along the bottom edge";
    EXPECT_TRUE(shows("TEST AD"));

    auto second = std::make_shared<AdsBannerView>();
    second->position = AdsBannerView::Position::Top;
    // The second view must wait out a load of its own, and the first loses its banner at once and
    // not when the new one arrives.
    ads->showBanner(0, second);
    EXPECT_FALSE(ads->bannerShowingIn(first)) << "the new view takes the old one's place";
    frames(framesIn(LocalAdsClient::kLoadDelaySec));
    EXPECT_TRUE(ads->bannerShowingIn(second));
    EXPECT_FLOAT_EQ(item(Kind::Panel)->min.y, 0.f);
    // Hiding goes by view, so a late call from a view that was replaced cannot take the banner
    // away from its successor.
    ads->hideBanner(first);
    EXPECT_TRUE(ads->bannerShowingIn(second)) << "hiding a view that shows nothing hides nothing";
    ads->hideBanner(second);
    EXPECT_FALSE(ads->bannerShowing());
    // -1 stands for no banner, since 0 is a real placement.
    EXPECT_EQ(ads->bannerIndex(), -1);
}

TEST_F(Ads, NativeAdvertisementsDrawInEnabledViewsUntilHidden) {
    AdsNativeView& level = nativeView("LevelSelectionAd");
    level.anchorMin = {0.25f, 0.25f};
    level.anchorMax = {0.75f, 0.75f};
    level.setEnabled(false);
    ads->showNative(&level, 8);
    frames(framesIn(1.0));
    EXPECT_FALSE(ads->nativeShowing(level, 8)) << "a disabled view draws nothing";
    level.setEnabled(true);
    // No frame is run after enabling: the advertisement loaded while the view was off, and whether
    // it shows is worked out from the view's present state.
    EXPECT_TRUE(ads->nativeShowing(level, 8));
    const auto* panel = item(Kind::Panel);
    ASSERT_NE(panel, nullptr);
    // Anchors are fractions of the screen. With 1280 by 720 pixels, the left edge is 0.25 x 1280 =
    // 320 and the lower edge 0.75 x 720 = 540.
    EXPECT_FLOAT_EQ(panel->min.x, 320.f);
    EXPECT_FLOAT_EQ(panel->max.y, 540.f);
    EXPECT_TRUE(shows("Native advertisement"));

    // The app places views by their UI rectangle when it knows one.
    ads->setViewPlacer([](const Object& o, Vec2& min, Vec2& max) {
        if (o.name() != "LevelSelectionAd") return false;
        min = {10.f, 20.f};
        max = {110.f, 220.f};
        return true;
    });
    EXPECT_FLOAT_EQ(item(Kind::Panel)->min.y, 20.f);

    ads->hideNative(8);
    EXPECT_FALSE(ads->nativeShowing(level, 8));

    // The scene drops the view without hiding it first.
    AdsNativeView& shop = nativeView("ShopAd");
    ads->showNative(&shop, 8);
    frames(framesIn(1.0));
    EXPECT_TRUE(ads->nativeShowing(shop, 8));
    // The client was handed a plain pointer to this view. Once the object is destroyed it must
    // neither draw the view nor reach through that pointer.
    scene().destroy(shop.object());
    frames(1);
    EXPECT_EQ(item(Kind::Panel), nullptr);
    // Hiding by placement after the view has gone, with no view given, must be harmless.
    ads->hideNative(8, nullptr);
}

// --- consent and the call log --------------------------------------------------------------------

TEST_F(Ads, ConsentFromInitialisationIsRecordedAndShownOnEveryTestAdvertisement) {
    EXPECT_FALSE(ads->initialized());
    EXPECT_FALSE(ads->personalised()) << "no consent until it is given";
    ads->setReadyForScript(2, true);
    ads->showInterstitial(2);
    EXPECT_TRUE(shows("non-personalised"));
    ads->closeShowing();

    struct Case { bool consent; const char* word; };
    // Consent is switched on and then off on the same client, so the latest initialize has to win
    // over the one before.
    for (const Case& c : {Case{true, "personalised advertising"}, Case{false, "non-personalised advertising"}}) {
        ads->initialize(c.consent);
        EXPECT_TRUE(ads->initialized());
        EXPECT_EQ(ads->personalised(), c.consent);
        ads->setReadyForScript(2, true);
        ads->showInterstitial(2);
        EXPECT_TRUE(shows(c.word)) << c.word;
        // The text for consent is also part of the text for no consent, so finding it proves
        // little by itself. The check that "non-personalised" is absent tells the two apart.
        if (c.consent) {
            EXPECT_FALSE(shows("non-personalised"));
        }
        ads->closeShowing();
    }
    auto banner = std::make_shared<AdsBannerView>();
    ads->showBanner(0, banner);
    frames(framesIn(1.0));
    EXPECT_TRUE(shows("Banner, placement 0, non-personalised"));
}

TEST_F(Ads, EveryRequestIsLoggedInTheScriptWordsAndQueriesAreNot) {
    AdsNativeView& view = nativeView("Native");
    auto banner = std::make_shared<AdsBannerView>();
    ads->initialize(true);
    ads->initialize(false);
    ads->showBanner(0, banner);
    ads->hideBanner(nullptr);
    ads->hideBanner(banner);
    // Nothing is ready at this point, and the show is still logged: the log records what was asked
    // for, not what came of it. The same holds for placement -4 below, which is out of range.
    ads->showInterstitial(3);
    ads->isInterstitialReady(3);
    ads->isRewardedReady(7);
    ads->loadRewarded(7);
    ads->showRewarded(8);
    ads->showNative(&view, 8);
    ads->hideNative(8);
    ads->showInterstitial(-4);
    // Entries are separated by one space, with none at the end. The readiness queries are absent,
    // and so are the loads that initialize starts by itself.
    EXPECT_EQ(ads->callLog(),
              "init(true) init(false) showBanner(0) hideBanner hideBanner interstitial(3) loadRewarded(7) "
              "showRewarded(8) showNative(8) hideNative(8) interstitial(-4)");
    ads->clearLog();
    EXPECT_EQ(ads->callLog(), "");
    ads->hideBanner(banner);
    EXPECT_EQ(ads->callLog(), "hideBanner");
}

TEST_F(Ads, TheNativeViewIsAComponentScenesPlaceAndScriptsSwitch) {
    std::string err;
    const TypeInfo* type = registry.of<AdsNativeView>();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "AdsNativeView");
    AdsNativeView& view = nativeView("Native");
    ASSERT_NE(type->field("anchorMin"), nullptr);
    // Sets the field through the type information, as loading a scene would: a two-element array
    // fills x and y in that order, so y becomes 0.3.
    EXPECT_TRUE(type->field("anchorMin")->set(view, Value(Value::Array{Value(0.1), Value(0.3)}), err)) << err;
    EXPECT_FLOAT_EQ(view.anchorMin.y, 0.3f);
    EXPECT_TRUE(Registry::callOperation(view, *type->operation("disableView"), Value(), nullptr, err)) << err;
    EXPECT_FALSE(view.enabled());
    Value visible;
    // The operation's result comes back through the fourth argument; the calls that return nothing
    // pass null there.
    EXPECT_TRUE(Registry::callOperation(view, *type->operation("visible"), Value(), &visible, err)) << err;
    EXPECT_FALSE(visible.asBool());
    EXPECT_TRUE(Registry::callOperation(view, *type->operation("enableView"), Value(), nullptr, err)) << err;
    EXPECT_TRUE(view.visible());
}

TEST(AdsScene, TheLevelSelectionWaitShowsTheNativeAdvertisementInTheSceneViewThenLeaves) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("bp-ads-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the engine reads the scene.
    std::ofstream(dir / "scenes" / "Waiting.json") << R"({"objects": [
        {"name": "Loading"},
        {"name": "NativeAd", "components": [
            {"type": "AdsNativeView", "enabled": false, "anchorMin": [0.1, 0.5], "anchorMax": [0.9, 0.95]}]}
    ]})";
    std::ofstream(dir / "scenes" / "Next.json") << R"({"objects": [{"name": "Empty"}]})";
    {
        // Lives in an inner block so that the engine is gone before the directory with its scene
        // files is removed.
        AdsFixture f({}, dir.string());
        std::string error;
        ASSERT_TRUE(f.engine->loadSceneNow("Waiting", error)) << error;
        auto* view = f.scene().find("NativeAd")->getComponent<AdsNativeView>();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->enabled());
        EXPECT_FLOAT_EQ(view->anchorMin.y, 0.5f);

        view->setEnabled(true);
        f.ads->showNative(view, 8);
        f.frames(AdsFixture::framesIn(5.0));
        EXPECT_TRUE(f.ads->nativeShowing(*view, 8));
        const auto* panel = f.item(Kind::Panel);
        ASSERT_NE(panel, nullptr);
        // 0.5 x 720 = 360: the anchor comes from the scene file this time and not from code.
        EXPECT_FLOAT_EQ(panel->min.y, 360.f);
        // The wait's end: view off, advertisement hidden, host destroyed, next scene.
        view->setEnabled(false);
        f.ads->hideNative(8);
        // The view pointer is dead after this line and must not be used again.
        f.scene().destroy(view->object());
        // Unlike loadSceneNow above, this asks for a change that takes place while frames run, so
        // the scene name is checked after two of them.
        f.engine->loadScene("Next");
        f.frames(2);
        EXPECT_EQ(f.engine->sceneName(), "Next");
        EXPECT_TRUE(f.ads->layout(f.engine->screenSize()).empty());
        EXPECT_EQ(f.ads->callLog(), "showNative(8) hideNative(8)");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bp::test
