// LocalAdsClient: the advertising client that needs no network. It shows clearly
// labelled test advertisements, drawn over the game into the ImGui frame when
// there is one, and keeps exactly the same states headless, so scenario scripts
// and tests see what a player would.
//
//   loading        a placement becomes ready kLoadDelaySec after it is asked for
//                  (interstitials of the configured placements are asked for at
//                  initialisation and again after each show); offline, nothing
//                  ever becomes ready and no banner or native advertisement fills
//   banner         a strip at the bottom (or top) of the screen, one at a time
//   interstitial   covers the screen (opaque: the app draws nothing beneath a full-
//                  screen advertisement); its close button works after 2 seconds
//   rewarded       covers the screen with a 5-second countdown; at its end the
//                  completion notification goes out and the video closes itself
//                  kRewardedLingerSec later. Closing it before the end grants nothing
//   native         drawn inside the AdsNativeView it was shown in
//   consent        every test advertisement says "personalised" or
//                  "non-personalised", from the last initialisation
//
// Advertisements run on unscaled real frame time, since they show while the game
// is paused (time scale 0); the client never changes the time scale itself.
// A full-screen advertisement shown while another covers the screen is skipped.
//
// The call log is published to scripts as the value "ads.log" while the client exists,
// and what covers the screen as "ads.showing" ("interstitial(6)", "rewarded(7)", null).
//
// The close button is pressed with the pointer: each frame from the pointer source
// the app installs (its primary finger), or setPointer() (drawable pixels, y
// down); without either, the "Pointer" button of engine.input() with the ImGui
// mouse position of a window run. A press counts where it went down and where it
// came up, so a click or a tap that comes and goes between two frames closes it
// too. Once it works, the back key (Escape, a phone's back key, the pad's B),
// Return, keypad Enter or the pad's A close it as well.
//
// While a full-screen advertisement is up it owns the keys: they are read at the
// start of the frame, and the one that closes it (or is pressed before it can be
// closed) is taken from the game's input (Input::consume), so the back key that
// shut the advertisement does not also go back in the menu beneath.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/services/AdsClient.h"

namespace bp {

class Object;

struct LocalAdsOptions {
    // No advertisement ever becomes ready (the --ads offline run, no network).
    bool offline = false;
    // The interstitial placements of the game's configuration, asked for as soon
    // as the service starts so the first request finds one ready.
    std::vector<int> interstitialPlacements{1, 2, 3, 4, 5, 6};
};

class LocalAdsClient final : public AdsClient {
public:
    static constexpr float kLoadDelaySec = 0.5f;
    static constexpr float kInterstitialClosableAfterSec = 2.f;
    static constexpr float kRewardedLengthSec = 5.f;
    static constexpr float kRewardedLingerSec = 1.5f;

    explicit LocalAdsClient(Engine& engine, LocalAdsOptions options = {});
    ~LocalAdsClient() override;

    void setOffline(bool offline);
    bool offline() const { return options_.offline; }

    // --- for scenario scripts and tests ----------------------------------------------
    // true: the placement is ready now. false: it is not, and stays so (as a
    // placement with no fill) until set true again.
    void setReadyForScript(int index, bool ready);
    // The rewarded video on the screen finishes now: the notification goes out
    // and the video closes. false when no rewarded video is showing.
    bool completeShowingRewarded();
    // Closes whatever covers the screen, as its close button would once it works;
    // a rewarded video closed before its end grants nothing.
    bool closeShowing();

    // --- pointer and views ------------------------------------------------------------------
    void setPointer(Vec2 drawablePx, bool down);
    // The primary finger in this frame, in drawable pixels: where it went down, where
    // it is, and whether it went down or came up since the last frame (both, for a
    // tap between two frames).
    struct PointerState {
        bool down = false;
        bool began = false;
        bool ended = false;
        Vec2 downAt{0.f};
        Vec2 at{0.f};
    };
    // Read at the start of every frame; false when there is no finger.
    using PointerSource = std::function<bool(PointerState& state)>;
    void setPointerSource(PointerSource source) { pointerSource_ = std::move(source); }
    // Where an AdsNativeView's object is on the screen (drawable pixels); false
    // falls back to the view's anchors. The app places views by their UI rectangle.
    using ViewPlacer = std::function<bool(const Object& object, Vec2& min, Vec2& max)>;
    void setViewPlacer(ViewPlacer placer) { placer_ = std::move(placer); }

    // --- what shows --------------------------------------------------------------------------
    enum class FullScreen { None, Interstitial, Rewarded };
    FullScreen fullScreen() const { return full_.kind; }
    int fullScreenIndex() const { return full_.kind == FullScreen::None ? -1 : full_.index; }
    // While true the game beneath should take no touches.
    bool coversScreen() const { return full_.kind != FullScreen::None; }
    bool rewardGranted() const { return full_.granted; }
    // Seconds the full-screen advertisement has been up.
    double fullScreenSec() const;
    bool closeButtonWorks() const;

    // A banner is filled and on the screen.
    bool bannerShowing() const;
    // Where it is on a screen of `screenPx` (drawable pixels, y down); false when none shows.
    bool bannerRect(Vec2 screenPx, Vec2& min, Vec2& max) const;
    int bannerIndex() const { return banner_.view ? banner_.index : -1; }
    bool bannerShowingIn(const std::shared_ptr<AdsBannerView>& view) const;
    // A native advertisement of `index` is filled and drawn in `view` now.
    bool nativeShowing(const AdsNativeView& view, int index) const;

    // One piece of the test advertisements, in drawable pixels (y down).
    struct OverlayItem {
        enum class Kind { Panel, Label, CloseButton, Bar };
        Kind kind = Kind::Panel;
        Vec2 min{0.f}, max{0.f};
        Color color{1.f};
        float textPx = 0.f;     // labels and buttons: text height
        bool enabled = true;    // a close button that works now
        std::array<char, 96> text{};
    };
    static constexpr std::size_t kMaxOverlayItems = 48;
    // Lays out what is on the screen now for a screen of `screenPx`; the items stay
    // valid until the next call. Drawing and hit tests both use it.
    const std::vector<OverlayItem>& layout(Vec2 screenPx);

    void beginFrame(Engine& engine) override;
    void animate(Engine& engine, float dt) override;
    void render(Engine& engine) override;

protected:
    void onInitialize(bool personalisedConsent) override;
    void onShowBanner(int index, std::shared_ptr<AdsBannerView> view) override;
    void onHideBanner(const std::shared_ptr<AdsBannerView>& view) override;
    void onLoadInterstitial(int index) override;
    bool onIsInterstitialReady(int index) const override;
    void onShowInterstitial(int index) override;
    void onLoadRewarded(int index) override;
    bool onIsRewardedReady(int index) const override;
    void onShowRewarded(int index) override;
    void onShowNative(AdsNativeView& view, int index) override;
    void onHideNative(int index, AdsNativeView* view) override;

private:
    struct Placement {
        bool ready = false;
        bool loading = false;
        bool heldUnready = false;  // a script said "not ready"
        double readyAtSec = 0.0;
    };
    struct Fill {
        double requestedAtSec = 0.0;
        bool filled(double now, bool offline) const { return !offline && now + 1e-6 >= requestedAtSec + kLoadDelaySec; }
    };
    struct Banner : Fill {
        std::shared_ptr<AdsBannerView> view;
        int index = 0;
    };
    struct Native : Fill {
        Ref<AdsNativeView> view;
        int index = 0;
    };
    struct Showing {
        FullScreen kind = FullScreen::None;
        int index = 0;
        double openedAtSec = 0.0;
        bool granted = false;
        std::uint32_t serial = 0;  // changes with every open and close
        // The engine frame it came up in: the key or finger that opened it (a button's
        // click in that frame) is not a press on it.
        std::uint64_t openedFrame = 0;
    };
    bool upSinceBeforeThisFrame() const;

    double now() const;
    void requestLoad(int index);
    void close();
    void pointer(const PointerState& state);
    void closeKeys(Engine& engine);
    bool nativeRect(const AdsNativeView& view, Vec2 screenPx, Vec2& min, Vec2& max) const;
    OverlayItem& addItem(OverlayItem::Kind kind, Vec2 min, Vec2 max, Color color);
    [[gnu::format(printf, 6, 7)]] void addLabel(Vec2 min, Vec2 max, float textPx, Color color, const char* fmt, ...);
    const char* consentWord() const;

    Engine& engine_;
    LocalAdsOptions options_;
    std::array<Placement, kMaxPlacements> placements_{};
    Banner banner_;
    std::vector<Native> natives_;
    Showing full_;
    std::vector<OverlayItem> overlay_;

    ViewPlacer placer_;
    PointerSource pointerSource_;
    bool pointerFed_ = false;
    bool windowPointerValid_ = false;
    Vec2 windowPointer_{0.f};
    bool wasDown_ = false;
    bool pressing_ = false;  // a press began and has not come up yet
    Vec2 pressedAt_{0.f};
};

}  // namespace bp
