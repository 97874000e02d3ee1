/*
 * Logs advertising requests, checks them, and passes the accepted ones to the protected hooks,
 * where a derived client does the actual loading and showing. Completion travels the other way:
 * the derived client calls notifyRewardedCompleted(), which runs the handlers kept in handlers_.
 * Show and hide requests are logged before their arguments are checked, so a refused one still
 * appears in the log. An index that reaches a hook has passed validPlacement(), so a hook may use
 * it directly as an array position below kMaxPlacements.
 */
#include "platform/services/AdsClient.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/services/AdsNativeView.h"

namespace bp {

namespace {

// A long autopilot run asks for an advertisement every minute or so; past this
// the oldest words go, so the log cannot grow without bound.
constexpr std::size_t kMaxLogChars = 64 * 1024;

}  // namespace

AdsClient::~AdsClient() = default;

// Trims before appending, so the log may end slightly above kMaxLogChars until the next word
// arrives.
void AdsClient::logWord(std::string_view word) {
    if (log_.size() > kMaxLogChars) {
        // The cut starts at a space, so no word is split: at 65,537 characters the search begins
        // at 32,769 and everything through the next space goes. With no space found the whole log
        // is dropped.
        const std::size_t cut = log_.find(' ', log_.size() - kMaxLogChars / 2);
        log_.erase(0, cut == std::string::npos ? log_.size() : cut + 1);
    }
    if (!log_.empty()) log_ += ' ';
    log_ += word;
}

// logWord() has to come first: it adds the separator and may trim, then the index is attached to
// the word, as in showBanner(3).
void AdsClient::logCall(std::string_view word, int index) {
    logWord(word);
    log_ += '(';
    log_ += std::to_string(index);
    log_ += ')';
}

void AdsClient::initialize(bool personalisedConsent) {
    logWord(personalisedConsent ? "init(true)" : "init(false)");
    // Both flags are set before the hook runs, so onInitialize() can already read personalised().
    initialized_ = true;
    personalised_ = personalisedConsent;
    onInitialize(personalisedConsent);
}

void AdsClient::showBanner(int index, std::shared_ptr<AdsBannerView> view) {
    logCall("showBanner", index);
    if (!validPlacement(index) || !view) return;
    onShowBanner(index, std::move(view));
}

void AdsClient::hideBanner(const std::shared_ptr<AdsBannerView>& view) {
    logWord("hideBanner");
    if (view) onHideBanner(view);
}

void AdsClient::loadInterstitial(int index) {
    // The one request that leaves no word in the log.
    if (validPlacement(index)) onLoadInterstitial(index);
}

bool AdsClient::isInterstitialReady(int index) const { return validPlacement(index) && onIsInterstitialReady(index); }

void AdsClient::showInterstitial(int index) {
    logCall("interstitial", index);
    if (validPlacement(index)) onShowInterstitial(index);
}

void AdsClient::loadRewarded(int index) {
    logCall("loadRewarded", index);
    if (validPlacement(index)) onLoadRewarded(index);
}

bool AdsClient::isRewardedReady(int index) const { return validPlacement(index) && onIsRewardedReady(index); }

void AdsClient::showRewarded(int index) {
    logCall("showRewarded", index);
    if (validPlacement(index)) onShowRewarded(index);
}

void AdsClient::showNative(AdsNativeView* view, int index) {
    logCall("showNative", index);
    if (validPlacement(index) && view) onShowNative(*view, index);
}

void AdsClient::hideNative(int index, AdsNativeView* view) {
    logCall("hideNative", index);
    // A null view is passed on, unlike in showNative(), because here it means every view of the
    // placement.
    if (validPlacement(index)) onHideNative(index, view);
}

// --- completion handlers ---------------------------------------------------------------

std::vector<AdsClient::Handler>::iterator AdsClient::findHandler(const Component& owner, std::string_view name) {
    // The raw address finds the owner, and the Ref confirms it still refers to that object; a
    // handler left by a destroyed owner fails the second test.
    return std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) {
        return h.ownerKey == &owner && h.owner.get() == &owner && h.name == name;
    });
}

std::vector<AdsClient::Handler>::const_iterator AdsClient::findHandler(const Component& owner,
                                                                       std::string_view name) const {
    return std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) {
        return h.ownerKey == &owner && h.owner.get() == &owner && h.name == name;
    });
}

void AdsClient::subscribeRewardedCompleted(Component& owner, std::string_view name, std::function<void()> handler) {
    // Owners that went away without unsubscribing leave here, so a component made
    // later at the same address is never taken for them.
    std::erase_if(handlers_, [](const Handler& h) { return !h.owner; });
    // An empty function is ignored and leaves an existing subscription of the same pair as it was.
    if (!handler) return;
    if (auto it = findHandler(owner, name); it != handlers_.end()) {
        // The entry keeps its serial and its place in the calling order; a notification already
        // running still calls the function it copied earlier.
        it->fn = std::move(handler);
        return;
    }
    handlers_.push_back(Handler{Ref<Component>(&owner), &owner, std::string(name), std::move(handler), nextSerial_++});
}

void AdsClient::unsubscribeRewardedCompleted(const Component& owner, std::string_view name) {
    if (auto it = findHandler(owner, name); it != handlers_.end()) handlers_.erase(it);
}

bool AdsClient::isSubscribedRewardedCompleted(const Component& owner, std::string_view name) const {
    return findHandler(owner, name) != handlers_.end();
}

std::size_t AdsClient::rewardedCompletedHandlerCount() const {
    return static_cast<std::size_t>(std::count_if(handlers_.begin(), handlers_.end(), [](const Handler& h) { return bool(h.owner); }));
}

void AdsClient::notifyRewardedCompleted() {
    // Handlers load scenes and change subscriptions; each one subscribed when the
    // video finished runs once, unless an earlier one removed it meanwhile.
    const std::vector<Handler> subscribed = handlers_;
    for (const Handler& h : subscribed) {
        // Compared by serial, not by name: a pair removed and subscribed again during this pass
        // has a new serial and waits for the next video.
        const bool stillSubscribed = std::any_of(handlers_.begin(), handlers_.end(),
                                                 [&](const Handler& live) { return live.serial == h.serial; });
        // The owner is tested right before the call, since an earlier handler may have destroyed
        // it.
        if (stillSubscribed && h.owner) h.fn();
    }
}

}  // namespace bp
