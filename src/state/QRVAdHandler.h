// QRVAdHandler: the one place the game's screens ask the advertising client for
// banners, interstitials and rewarded videos. Each operation is one fixed
// placement of the game and passes that placement's index (0..8) to the client;
// the saved key "removeAds" = 1 turns off initialisation, banners and
// interstitials but never rewarded videos. Operations take the engine whose
// client and store they use; with no client installed they do nothing.
#pragma once

#include <memory>

namespace bp {

class Engine;
class Registry;
struct AdsBannerView;

class QRVAdHandler {
public:
    // Placement indices in the client's configured list.
    static constexpr int kBanner = 0;
    static constexpr int kPlayButtonInterstitial = 1;
    static constexpr int kSuccessInterstitial = 2;
    static constexpr int kFailureInterstitial = 3;
    static constexpr int kPauseRestartInterstitial = 4;
    static constexpr int kPauseMenuInterstitial = 5;
    static constexpr int kExitInterstitial = 6;
    static constexpr int kRewarded = 7;
    static constexpr int kRewarded2 = 8;

    // The view of the last banner asked for; null until the first showBanner.
    static std::shared_ptr<AdsBannerView> cab;

    static void initializeSDK(Engine& engine, bool consent);
    static void showBanner(Engine& engine);
    static void hideBanner(Engine& engine);
    static void showPlayButtonInterstitial(Engine& engine);
    static void showSuccessInterstitial(Engine& engine);
    static void showFailureInterstitial(Engine& engine);
    static void showPauseRestartInterstitial(Engine& engine);
    static void showPauseMenuInterstitial(Engine& engine);
    static void showExitInterstitial(Engine& engine);

    static void loadMediatedRewaredVideo(Engine& engine);
    static bool isMediatedRewardedAvailable(Engine& engine);
    static void showMediatedRewardedVideo(Engine& engine);
    static void loadMediatedRewaredVideo2(Engine& engine);
    static bool isMediatedRewardedAvailable2(Engine& engine);
    static void showMediatedRewardedVideo2(Engine& engine);

    // The static group "QRVAdHandler": every operation above by its name.
    static void reflect(Registry& registry);

private:
    static bool adsRemoved(Engine& engine);
    static void showInterstitial(Engine& engine, int index);
    static void loadRewarded(Engine& engine, int index);
    static bool isRewardedAvailable(Engine& engine, int index);
    static void showRewarded(Engine& engine, int index);
};

}  // namespace bp
