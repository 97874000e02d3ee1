/*
 * Applies the player's sound, graphics and control choices, keeps the coin text current and grants
 * coins for a rewarded video. Sound and graphics live in the saved preferences, the control type
 * in GameConstants; the start reads all three and runs them through the same methods the buttons
 * use, so the effect and the button looks agree. The reward runs in a circle: loading a video
 * schedules the listener, the finished video calls testReward, and that loads the next one.
 */
#include "frontend/Settings.h"

#include "frontend/MenuHelpers.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/PostProcessLayer.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AdsClient.h"
#include "platform/core/Prefs.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"
#include "state/QRVAdHandler.h"

namespace bp {

namespace {

// Subscribing, unsubscribing and the registration check must all use this one name, or they would
// not find the same subscription.
constexpr const char* kRewardHandler = "testReward";
constexpr float kRewardListenerDelaySec = 2.f;
constexpr float kReward = 200.f;
constexpr const char* kNoVideo = "No Reward At the Moment Or No Internet!";

// Shows one of two looks: true shows element 0 and hides element 1, false the reverse. A list with
// fewer than two elements is accepted, and the missing ones are skipped.
void showPair(const std::vector<Ref<Object>>& pair, bool first) {
    if (pair.size() > 0) menu::setActive(pair[0], first);
    if (pair.size() > 1) menu::setActive(pair[1], !first);
}

}  // namespace

// With nothing saved both values default to 1, which means sound on and the light graphics mode.
// The toggles write the value back, so after the first start both keys exist.
void Settings::onStart() {
    Prefs& prefs = engine().prefs();
    toggleSound(prefs.getInt(GameConstants::isSoundActive, 1) == 1);
    toggleShadows(prefs.getInt(GameConstants::isShadowActive, 1) == 1);
    // The control looks follow the choice kept from an earlier visit, not the
    // scene's first look.
    getControlType();
}

void Settings::onUpdate(float) { showCurrency(); }

// The subscribed callback holds a pointer to this component, so the subscription has to end before
// the component is gone.
void Settings::onDestroy() {
    if (AdsClient* ads = engine().system<AdsClient>()) ads->unsubscribeRewardedCompleted(*this, kRewardHandler);
}

// Runs every frame and reads the saved amount afresh, so coins granted or spent elsewhere appear
// without any notification.
void Settings::showCurrency() {
    UiText* t = playerCurrency.get();
    if (!t) return;
    const float coins = engine().prefs().getFloat(GameConstants::currency, 0.f);
    // The text is rebuilt only when the amount changes, so a steady frame allocates nothing.
    if (currencyShown_ && coins == shownCurrency_) return;
    // Until this flag is set the text is written even when the amount happens to equal
    // shownCurrency_, for example at 0 coins.
    currencyShown_ = true;
    shownCurrency_ = coins;
    t->setText(menu::floatText(coins));
}

// --- sound and graphics ------------------------------------------------------------------

void Settings::toggleSound(bool val) {
    // The music source is looked up by tag on each call; in a scene without one, the choice is
    // still saved and the buttons still change.
    Object* music = scene().findWithTag("Music");
    AudioSource* source = music ? music->getComponent<AudioSource>() : nullptr;
    if (source) source->setMute(!val);
    engine().prefs().setInt(GameConstants::isSoundActive, val ? 1 : 0);
    showPair(soundBtns, val);
}

// True selects the light mode, so it turns shadows and post-processing off; false brings back hard
// shadows, the effects and full quality. The saved value 1 therefore stands for light mode,
// despite the name of the key.
void Settings::toggleShadows(bool val) {
    // The light mode is the gameplay scene's alone: the menus are drawn as their
    // scenes were made, whatever the player chose for play.
    if (isGP) {
        if (Light* sun = directionalLight.get()) sun->shadows = val ? ShadowMode::None : ShadowMode::Hard;
        menu::setActive(PPV, !val);
        for (const Ref<PostProcessLayer>& layer : PPL)
            if (PostProcessLayer* l = layer.get()) l->setEnabled(!val);
        if (RenderSystem* render = engine().system<RenderSystem>())
            render->setQuality(val ? RenderQuality::light() : RenderQuality::full());
    }
    Prefs& prefs = engine().prefs();
    prefs.setInt(GameConstants::isShadowActive, val ? 1 : 0);
    prefs.save();
    // Inverted against the sound pair: light mode shows element 1 of the graphics buttons, full
    // quality element 0.
    showPair(graphicsBtns, !val);
}

// --- control type --------------------------------------------------------------------------

void Settings::setControlType(int val) {
    // Kept in GameConstants and not written to the preferences here.
    GameConstants::activeControlType = val;
    getControlType();
}

// Brings the three button pairs in line with the stored type so that exactly one looks selected.
// With type 2, steerBtn shows element 1 while LRBtn and tiltBtn show element 0.
void Settings::getControlType() {
    const int type = GameConstants::activeControlType;
    // Element 1 is the selected look; 1 and any unknown number mean left/right.
    showPair(LRBtn, type == 2 || type == 3);
    showPair(steerBtn, type != 2);
    showPair(tiltBtn, type != 3);
}

// --- panels --------------------------------------------------------------------------------

void Settings::toggleSettingsScreen(bool val) { menu::setActive(settingsPanel, val); }

void Settings::toggleConfirmScreen(bool val) { menu::setActive(confirmPanel, val); }

// --- the free-coins video ------------------------------------------------------------------

void Settings::ShowMediatedRewarded() {
    if (QRVAdHandler::isMediatedRewardedAvailable(engine())) QRVAdHandler::showMediatedRewardedVideo(engine());
    else if (UiText* t = rewardText.get()) t->setText(kNoVideo);
}

// Asks for a video and, two seconds later, has the listener subscribed. The string is the
// operation name given in reflect, so the two have to change together.
void Settings::loadRewardedVideo() {
    QRVAdHandler::loadMediatedRewaredVideo(engine());
    invoke("loadRewardListener", kRewardListenerDelaySec);
}

void Settings::loadRewardListener() {
    // Subscribing again under the same name keeps one subscription: one grant per video.
    if (AdsClient* ads = engine().system<AdsClient>())
        ads->subscribeRewardedCompleted(*this, kRewardHandler, [this] { testReward(); });
}

// Without an advertising service the answer is false.
bool Settings::rewardListenerRegistered() {
    AdsClient* ads = engine().system<AdsClient>();
    return ads && ads->isSubscribedRewardedCompleted(*this, kRewardHandler);
}

// Adds the reward to the saved coins, so 100 becomes 300, and saves before touching the panel or
// the next video. The text is not set here, as showCurrency picks up the new amount on a later
// frame.
void Settings::testReward() {
    Log& log = engine().log();
    Prefs& prefs = engine().prefs();
    log.write("1");
    prefs.setFloat(GameConstants::currency, prefs.getFloat(GameConstants::currency, 0.f) + kReward);
    log.write("2");
    prefs.save();
    log.write("3");
    toggleConfirmScreen(false);
    log.write("4");
    // Prepares the next video; the listener subscribed again after it does not double the grant,
    // because the name is the same.
    loadRewardedVideo();
    log.write("5");
}

void Settings::reflect(Registry& r) {
    using S = Settings;
    r.add<S>("Settings")
        .field("isGP", &S::isGP)
        .field("settingsPanel", &S::settingsPanel)
        .field("confirmPanel", &S::confirmPanel)
        .field("directionalLight", &S::directionalLight)
        .field("PPV", &S::PPV)
        .field("PPL", &S::PPL)
        .field("soundBtns", &S::soundBtns)
        .field("graphicsBtns", &S::graphicsBtns)
        .field("tiltBtn", &S::tiltBtn)
        .field("steerBtn", &S::steerBtn)
        .field("LRBtn", &S::LRBtn)
        .field("rewardText", &S::rewardText)
        .field("playerCurrency", &S::playerCurrency)
        .op("toggleSound", &S::toggleSound)
        .op("toggleShadows", &S::toggleShadows)
        .op("setControlType", &S::setControlType)
        .op("getControlType", &S::getControlType)
        .op("toggleSettingsScreen", &S::toggleSettingsScreen)
        .op("toggleConfirmScreen", &S::toggleConfirmScreen)
        .op("ShowMediatedRewarded", &S::ShowMediatedRewarded)
        .op("loadRewardedVideo", &S::loadRewardedVideo)
        .op("loadRewardListener", &S::loadRewardListener)
        .op("testReward", &S::testReward)
        .op("rewardListenerRegistered", &S::rewardListenerRegistered);
}

}  // namespace bp
