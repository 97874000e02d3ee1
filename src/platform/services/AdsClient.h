// AdsClient: the advertising mediation client as the game sees it. The game asks
// for placements by index (the client's own configuration decides what an index
// shows); banners and native advertisements appear in views, interstitials and
// rewarded videos cover the screen, and a finished rewarded video raises one
// completion notification, the same for every placement.
//
// The client is an engine system, so it is found with engine.system<AdsClient>()
// and pumps its events in the frame: every notification reaches its handlers on
// the game thread, between the game's own steps, never from another thread.
//
// Every request is written to a call log in these words, separated by single
// spaces: init(true) / init(false), showBanner(N), hideBanner, interstitial(N),
// loadRewarded(N), showRewarded(N), showNative(N), hideNative(N). Readiness
// queries are not requests and are not logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace bp {

class AdsNativeView;
class Component;

// Where a banner sits. The game makes a new view for every banner it asks for;
// the client shows one banner at a time, so a banner in a new view takes the
// place of the last one.
struct AdsBannerView {
    enum class Position { Bottom, Top };
    Position position = Position::Bottom;
};

class AdsClient : public EngineSystem {
public:
    ~AdsClient() override;

    // Starts the service; `personalisedConsent` is the player's answer to the
    // consent question (false: only non-personalised advertisements).
    void initialize(bool personalisedConsent);
    bool initialized() const { return initialized_; }
    // The consent in force: false until an initialisation with consent.
    bool personalised() const { return personalised_; }

    // Shows banner placement `index` in `view`; a null view shows nothing.
    void showBanner(int index, std::shared_ptr<AdsBannerView> view);
    // Hides the banner of `view`; null, or a view with no banner, is nothing to hide.
    void hideBanner(const std::shared_ptr<AdsBannerView>& view);

    void loadInterstitial(int index);
    bool isInterstitialReady(int index) const;
    // Fire and forget: shows it when ready, otherwise asks for one and shows nothing.
    void showInterstitial(int index);

    void loadRewarded(int index);
    bool isRewardedReady(int index) const;
    // Shows it when ready; a video not ready shows nothing.
    void showRewarded(int index);

    // A native advertisement of placement `index` inside `view` (drawn while the
    // view is enabled on an active object). hideNative with no view hides that
    // placement everywhere.
    void showNative(AdsNativeView* view, int index);
    void hideNative(int index, AdsNativeView* view = nullptr);

    // Rewarded-video completion. A handler is known by its owner and its name:
    // subscribing the same pair again keeps one subscription, and unsubscribing
    // the pair removes it whatever function it carried. A handler whose owner has
    // been destroyed is never called.
    void subscribeRewardedCompleted(Component& owner, std::string_view name, std::function<void()> handler);
    void unsubscribeRewardedCompleted(const Component& owner, std::string_view name);
    bool isSubscribedRewardedCompleted(const Component& owner, std::string_view name) const;
    std::size_t rewardedCompletedHandlerCount() const;

    // The requests made since the last clearLog(), in the words above.
    const std::string& callLog() const { return log_; }
    void clearLog() { log_.clear(); }

    // Placement indices run from 0 to kMaxPlacements - 1; others are refused
    // (logged as asked, nothing else happens).
    static constexpr int kMaxPlacements = 32;
    static bool validPlacement(int index) { return index >= 0 && index < kMaxPlacements; }

protected:
    virtual void onInitialize(bool personalisedConsent) = 0;
    virtual void onShowBanner(int index, std::shared_ptr<AdsBannerView> view) = 0;
    virtual void onHideBanner(const std::shared_ptr<AdsBannerView>& view) = 0;
    virtual void onLoadInterstitial(int index) = 0;
    virtual bool onIsInterstitialReady(int index) const = 0;
    virtual void onShowInterstitial(int index) = 0;
    virtual void onLoadRewarded(int index) = 0;
    virtual bool onIsRewardedReady(int index) const = 0;
    virtual void onShowRewarded(int index) = 0;
    virtual void onShowNative(AdsNativeView& view, int index) = 0;
    virtual void onHideNative(int index, AdsNativeView* view) = 0;

    // Calls every subscribed handler once. Only from the game thread (the
    // system's own frame hooks or a call the game makes).
    void notifyRewardedCompleted();

private:
    struct Handler {
        Ref<Component> owner;
        const Component* ownerKey = nullptr;
        std::string name;
        std::function<void()> fn;
        std::uint64_t serial = 0;
    };
    void logWord(std::string_view word);
    void logCall(std::string_view word, int index);
    std::vector<Handler>::iterator findHandler(const Component& owner, std::string_view name);
    std::vector<Handler>::const_iterator findHandler(const Component& owner, std::string_view name) const;

    std::vector<Handler> handlers_;
    std::uint64_t nextSerial_ = 1;
    std::string log_;
    bool initialized_ = false;
    bool personalised_ = false;
};

}  // namespace bp
