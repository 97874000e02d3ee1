/*
 * Routes the game's ad requests to the engine's AdsClient, looked up afresh on each call. The
 * public placement operations are thin wrappers that hand a fixed index to a private helper, and
 * the helper decides whether the request goes through. Initialisation, banners and interstitials
 * first pass adsRemoved; rewarded videos check only for a client and whether the video is ready.
 * The one piece of state kept here is cab, which showBanner replaces and hideBanner hands back to
 * the client.
 */
#include "state/QRVAdHandler.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Prefs.h"
#include "platform/services/AdsClient.h"
#include "state/GameConstants.h"

namespace bp {

// One static view for the whole process, not one per engine: showBanner on a second engine
// replaces the view kept for the first.
std::shared_ptr<AdsBannerView> QRVAdHandler::cab;

bool QRVAdHandler::adsRemoved(Engine& engine) {
    // A missing key reads as 0, and only exactly 1 removes ads; a stored 2 would leave them on.
    // The store is read on each call, so a change applies from the next request without a restart.
    return engine.prefs().getInt(GameConstants::removeAds, 0) == 1;
}

void QRVAdHandler::initializeSDK(Engine& engine, bool consent) {
    if (adsRemoved(engine)) return;
    if (AdsClient* ads = engine.system<AdsClient>()) ads->initialize(consent);
}

void QRVAdHandler::showBanner(Engine& engine) {
    if (adsRemoved(engine)) return;
    AdsClient* ads = engine.system<AdsClient>();
    // Checked before cab is replaced, so a call with no client keeps the earlier view.
    if (!ads) return;
    // A fresh view every time: the client swaps the old banner out for it.
    cab = std::make_shared<AdsBannerView>();
    ads->showBanner(kBanner, cab);
}

void QRVAdHandler::hideBanner(Engine& engine) {
    // Not guarded: a banner shown before the ads were removed must still go away.
    if (AdsClient* ads = engine.system<AdsClient>()) ads->hideBanner(cab);
}

void QRVAdHandler::showInterstitial(Engine& engine, int index) {
    if (adsRemoved(engine)) return;
    if (AdsClient* ads = engine.system<AdsClient>()) ads->showInterstitial(index);
}

void QRVAdHandler::showPlayButtonInterstitial(Engine& engine) { showInterstitial(engine, kPlayButtonInterstitial); }
void QRVAdHandler::showSuccessInterstitial(Engine& engine) { showInterstitial(engine, kSuccessInterstitial); }
void QRVAdHandler::showFailureInterstitial(Engine& engine) { showInterstitial(engine, kFailureInterstitial); }
void QRVAdHandler::showPauseRestartInterstitial(Engine& engine) { showInterstitial(engine, kPauseRestartInterstitial); }
void QRVAdHandler::showPauseMenuInterstitial(Engine& engine) { showInterstitial(engine, kPauseMenuInterstitial); }
void QRVAdHandler::showExitInterstitial(Engine& engine) { showInterstitial(engine, kExitInterstitial); }

void QRVAdHandler::loadRewarded(Engine& engine, int index) {
    AdsClient* ads = engine.system<AdsClient>();
    // Skipped when a video is already loaded, so calling this repeatedly does not request a second
    // one over it.
    if (ads && !ads->isRewardedReady(index)) ads->loadRewarded(index);
}

bool QRVAdHandler::isRewardedAvailable(Engine& engine, int index) {
    AdsClient* ads = engine.system<AdsClient>();
    // False covers both no client and a video not loaded yet; a caller cannot tell the two apart.
    return ads && ads->isRewardedReady(index);
}

void QRVAdHandler::showRewarded(Engine& engine, int index) {
    AdsClient* ads = engine.system<AdsClient>();
    if (!ads) return;
    // When the video is not ready, this call only requests a load and does not queue a showing:
    // the player has to ask again once it has loaded.
    if (ads->isRewardedReady(index))
        ads->showRewarded(index);
    else
        ads->loadRewarded(index);
}

void QRVAdHandler::loadMediatedRewaredVideo(Engine& engine) { loadRewarded(engine, kRewarded); }
bool QRVAdHandler::isMediatedRewardedAvailable(Engine& engine) { return isRewardedAvailable(engine, kRewarded); }
void QRVAdHandler::showMediatedRewardedVideo(Engine& engine) { showRewarded(engine, kRewarded); }
void QRVAdHandler::loadMediatedRewaredVideo2(Engine& engine) { loadRewarded(engine, kRewarded2); }
bool QRVAdHandler::isMediatedRewardedAvailable2(Engine& engine) { return isRewardedAvailable(engine, kRewarded2); }
void QRVAdHandler::showMediatedRewardedVideo2(Engine& engine) { showRewarded(engine, kRewarded2); }

void QRVAdHandler::reflect(Registry& registry) {
    using Q = QRVAdHandler;
    // The helpers that take an index are left out, so callers by name can reach only the fixed
    // placements. The names are separate text: renaming a method does not rename its operation.
    registry.group("QRVAdHandler")
        .op("initializeSDK", &Q::initializeSDK)
        .op("showBanner", &Q::showBanner)
        .op("hideBanner", &Q::hideBanner)
        .op("showPlayButtonInterstitial", &Q::showPlayButtonInterstitial)
        .op("showSuccessInterstitial", &Q::showSuccessInterstitial)
        .op("showFailureInterstitial", &Q::showFailureInterstitial)
        .op("showPauseRestartInterstitial", &Q::showPauseRestartInterstitial)
        .op("showPauseMenuInterstitial", &Q::showPauseMenuInterstitial)
        .op("showExitInterstitial", &Q::showExitInterstitial)
        .op("loadMediatedRewaredVideo", &Q::loadMediatedRewaredVideo)
        .op("isMediatedRewardedAvailable", &Q::isMediatedRewardedAvailable)
        .op("showMediatedRewardedVideo", &Q::showMediatedRewardedVideo)
        .op("loadMediatedRewaredVideo2", &Q::loadMediatedRewaredVideo2)
        .op("isMediatedRewardedAvailable2", &Q::isMediatedRewardedAvailable2)
        .op("showMediatedRewardedVideo2", &Q::showMediatedRewardedVideo2);
}

}  // namespace bp
