// LocalAdsClient. Sections:
//   requests      the AdsClient hooks: loads, shows, views
//   frame         loading and countdowns on unscaled time, the pointer
//   layout        what the test advertisements show, in drawable pixels
//   drawing       the layout into the ImGui frame
#include "platform/services/AdsLocalClient.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/services/AdsNativeView.h"

namespace bp {

namespace {

// Frame sums of 1/60 s drift a little; a 0.5 s wait must end on frame 30.
constexpr double kEpsilonSec = 1e-6;
// Room for a menu that shows a native advertisement or two; more push out the oldest.
constexpr std::size_t kMaxNatives = 8;

// The test advertisements are laid out on a 1280 x 720 screen and scaled as the
// game's canvases are: as large as keeps all of it on the screen, so a banner on a
// 4:3 window is no taller beside the menus' buttons than on a 16:9 one.
constexpr float kReferenceWidth = 1280.f;
constexpr float kReferenceLines = 720.f;

const Color kPanel{0.07f, 0.09f, 0.15f, 0.97f};
// Opaque, as a real full-screen advertisement is: the game draws nothing beneath it.
const Color kCover{0.07f, 0.09f, 0.15f, 1.f};
const Color kViewPanel{0.12f, 0.15f, 0.22f, 0.97f};
const Color kBadge{1.f, 0.8f, 0.1f, 1.f};
const Color kText{0.95f, 0.96f, 1.f, 1.f};
const Color kFaint{0.7f, 0.74f, 0.82f, 1.f};
const Color kButton{0.95f, 0.96f, 1.f, 0.95f};
const Color kButtonWaiting{0.45f, 0.48f, 0.55f, 0.9f};
const Color kBarBack{0.25f, 0.28f, 0.36f, 1.f};

// Edges count as inside. Both points are in drawable pixels, the unit layout() writes its
// rectangles in.
bool inside(const LocalAdsClient::OverlayItem& item, Vec2 p) {
    return p.x >= item.min.x && p.x <= item.max.x && p.y >= item.min.y && p.y <= item.max.y;
}

}  // namespace

LocalAdsClient::LocalAdsClient(Engine& engine, LocalAdsOptions options) : engine_(engine), options_(std::move(options)) {
    // onShowNative() makes room before it appends, so the list stays within this reservation.
    natives_.reserve(kMaxNatives);
    // addItem() never grows the list past this size, so the references it hands out stay valid
    // while layout() adds more items.
    overlay_.reserve(kMaxOverlayItems);
    engine_.scriptValues().add("ads.log", [this](std::string_view, Value& out, std::string&) {
        out = Value(callLog());
        return true;
    });
    // What covers the screen, in the words of the log: "interstitial(6)", "rewarded(7)", or null.
    engine_.scriptValues().add("ads.showing", [this](std::string_view, Value& out, std::string&) {
        if (!coversScreen()) {
            out = Value();
            return true;
        }
        const char* kind = full_.kind == FullScreen::Rewarded ? "rewarded" : "interstitial";
        out = Value(std::string(kind) + "(" + std::to_string(full_.index) + ")");
        return true;
    });
}

// Both script values capture `this`, so they must go before the client does; the engine therefore
// has to outlive the client.
LocalAdsClient::~LocalAdsClient() {
    engine_.scriptValues().remove("ads.log");
    engine_.scriptValues().remove("ads.showing");
}

// The one time base of this class: load deadlines, banner and native request times and the age of
// a full-screen advertisement are all stamped and compared on it, so slowing or pausing game time
// does not hold them up.
double LocalAdsClient::now() const { return engine_.clock().unscaledNow; }

const char* LocalAdsClient::consentWord() const { return personalised() ? "personalised" : "non-personalised"; }

// --- requests ----------------------------------------------------------------------------

void LocalAdsClient::requestLoad(int index) {
    // The index is used unchecked, so callers must pass one that validPlacement() accepts.
    Placement& p = placements_[static_cast<std::size_t>(index)];
    // Asking again while a load runs keeps the first deadline; it does not start the wait anew.
    if (p.ready || p.loading) return;
    p.loading = true;
    // Only a deadline is set here. animate() turns it into readiness, and does not do so while the
    // client is offline or a script holds the placement unready.
    p.readyAtSec = now() + kLoadDelaySec;
}

// The consent argument is not needed: consentWord() reads personalised() whenever a text is laid
// out. Out-of-range indices in the options are skipped, because requestLoad() does not check them.
void LocalAdsClient::onInitialize(bool) {
    for (int index : options_.interstitialPlacements)
        if (validPlacement(index)) requestLoad(index);
}

void LocalAdsClient::onShowBanner(int index, std::shared_ptr<AdsBannerView> view) {
    // The same banner asked for again keeps its request time, so one already on screen does not
    // vanish and wait to be filled again.
    if (banner_.view == view && banner_.index == index) return;
    banner_.view = std::move(view);
    banner_.index = index;
    banner_.requestedAtSec = now();
}

void LocalAdsClient::onHideBanner(const std::shared_ptr<AdsBannerView>& view) {
    // A late hide for an older view must not take down the banner that has since replaced it.
    if (banner_.view == view) banner_.view.reset();
}

void LocalAdsClient::onLoadInterstitial(int index) { requestLoad(index); }

// Interstitials and rewarded videos share one placement table, so an index loaded for one kind is
// ready for the other as well, and showing either uses it up.
bool LocalAdsClient::onIsInterstitialReady(int index) const { return placements_[static_cast<std::size_t>(index)].ready; }

void LocalAdsClient::onShowInterstitial(int index) {
    Placement& p = placements_[static_cast<std::size_t>(index)];
    // When something already covers the screen the placement stays ready, and the requestLoad()
    // below then returns at once. Otherwise the load is used up here and a new one starts.
    if (p.ready && !coversScreen()) {
        p.ready = false;
        // The serial tells this showing from earlier ones, and the frame number lets
        // upSinceBeforeThisFrame() ignore the input that opened it.
        full_ = Showing{FullScreen::Interstitial, index, now(), false, full_.serial + 1, engine_.clock().frame};
    }
    // The next one is on its way at once, so the following request finds it.
    requestLoad(index);
}

void LocalAdsClient::onLoadRewarded(int index) { requestLoad(index); }

bool LocalAdsClient::onIsRewardedReady(int index) const { return placements_[static_cast<std::size_t>(index)].ready; }

void LocalAdsClient::onShowRewarded(int index) {
    Placement& p = placements_[static_cast<std::size_t>(index)];
    if (!p.ready || coversScreen()) return;
    // Nothing reloads a rewarded placement after it is shown, unlike an interstitial; the game has
    // to call loadRewarded() again.
    p.ready = false;
    full_ = Showing{FullScreen::Rewarded, index, now(), false, full_.serial + 1, engine_.clock().frame};
}

void LocalAdsClient::onShowNative(AdsNativeView& view, int index) {
    // The same view and placement again keeps its first request time and its place in the age
    // order.
    for (const Native& n : natives_)
        if (n.view.get() == &view && n.index == index) return;
    // Entries whose view is gone are dropped before counting, so a dead one cannot push out a live
    // one.
    std::erase_if(natives_, [](const Native& n) { return !n.view; });
    // New entries go to the back, so the front is the oldest.
    if (natives_.size() >= kMaxNatives) natives_.erase(natives_.begin());
    Native n;
    n.requestedAtSec = now();
    n.view = &view;
    n.index = index;
    natives_.push_back(std::move(n));
}

void LocalAdsClient::onHideNative(int index, AdsNativeView* view) {
    // A null view matches the placement in every view. Entries whose view no longer exists are
    // cleared out in passing, whatever their index.
    std::erase_if(natives_, [&](const Native& n) {
        return !n.view || (n.index == index && (!view || n.view.get() == view));
    });
}

// Going offline drops what was ready but leaves running loads with their deadlines, so those
// already due finish in the first animate() after coming back online. A placement that had been
// ready needs a new request. An advertisement already covering the screen stays up.
void LocalAdsClient::setOffline(bool offline) {
    options_.offline = offline;
    if (!offline) return;
    for (Placement& p : placements_) p.ready = false;
}

// Setting a placement unready also holds it: later requests may mark it as loading, but animate()
// will not finish them until a script sets it ready. Setting it ready lifts the hold and drops any
// running load, as there is nothing left to wait for.
void LocalAdsClient::setReadyForScript(int index, bool ready) {
    if (!validPlacement(index)) return;
    Placement& p = placements_[static_cast<std::size_t>(index)];
    p.ready = ready;
    p.heldUnready = !ready;
    p.loading = false;
}

bool LocalAdsClient::completeShowingRewarded() {
    if (full_.kind != FullScreen::Rewarded) return false;
    // Taken before the handlers run, since they may change full_. If it is 5 here and a handler
    // closes the video (6) and opens another (7), the numbers differ and the new one is left
    // alone.
    const std::uint32_t serial = full_.serial;
    if (!full_.granted) {
        // Set before notifying, so a handler that comes back into this method cannot grant the
        // same video twice.
        full_.granted = true;
        notifyRewardedCompleted();
    }
    // A handler may have put up another advertisement; that one stays.
    if (full_.serial == serial) close();
    return true;
}

bool LocalAdsClient::closeShowing() {
    if (!coversScreen()) return false;
    close();
    return true;
}

// Closing raises the serial as opening does, so code that remembered the old number can tell that
// its showing has ended.
void LocalAdsClient::close() { full_ = Showing{FullScreen::None, 0, 0.0, false, full_.serial + 1}; }

double LocalAdsClient::fullScreenSec() const { return coversScreen() ? now() - full_.openedAtSec : 0.0; }

// An interstitial has to be up for its minimum time first. A rewarded video can be closed at once,
// but closing it before the grant gives no reward.
bool LocalAdsClient::closeButtonWorks() const {
    switch (full_.kind) {
        case FullScreen::Interstitial: return fullScreenSec() + kEpsilonSec >= kInterstitialClosableAfterSec;
        case FullScreen::Rewarded: return true;
        case FullScreen::None: return false;
    }
    return false;
}

// Stays true beneath a full-screen advertisement, which layout() simply places over the banner.
bool LocalAdsClient::bannerShowing() const { return banner_.view && banner_.filled(now(), options_.offline); }

bool LocalAdsClient::bannerRect(Vec2 screenPx, Vec2& min, Vec2& max) const {
    // Written as a negated "greater than zero" so that a NaN size is refused along with zero and
    // negative ones.
    if (!bannerShowing() || !(screenPx.x > 0.f && screenPx.y > 0.f)) return false;
    // At 1920 x 1080, u is 1.5 and the banner 1440 x 96, from x 240. At 1024 x 768 the width
    // decides: u is 0.8 and the banner 768 x 51.2, from x 128.
    const float u = std::min(screenPx.x / kReferenceWidth, screenPx.y / kReferenceLines);
    const float bw = std::min(screenPx.x, 960.f * u), bh = 64.f * u;
    const float x0 = (screenPx.x - bw) * 0.5f;
    const float y0 = banner_.view->position == AdsBannerView::Position::Top ? 0.f : screenPx.y - bh;
    min = {x0, y0};
    max = {x0 + bw, y0 + bh};
    return true;
}

bool LocalAdsClient::bannerShowingIn(const std::shared_ptr<AdsBannerView>& view) const {
    return view && banner_.view == view && bannerShowing();
}

bool LocalAdsClient::nativeShowing(const AdsNativeView& view, int index) const {
    if (!view.visible()) return false;
    for (const Native& n : natives_)
        if (n.view.get() == &view && n.index == index) return n.filled(now(), options_.offline);
    return false;
}

// --- frame -----------------------------------------------------------------------------------

void LocalAdsClient::animate(Engine&, float) {
    const double t = now();
    // Offline, deadlines may pass but nothing becomes ready.
    if (!options_.offline)
        for (Placement& p : placements_)
            if (p.loading && !p.heldUnready && t + kEpsilonSec >= p.readyAtSec) {
                p.loading = false;
                p.ready = true;
            }

    if (full_.kind == FullScreen::Rewarded) {
        const double shown = t - full_.openedAtSec + kEpsilonSec;
        // Granting and closing are branches of one chain, so they cannot happen in the same frame.
        // The handlers may also replace full_, and nothing here touches it after they have run.
        if (!full_.granted && shown >= kRewardedLengthSec) {
            full_.granted = true;
            notifyRewardedCompleted();
        } else if (full_.granted && shown >= kRewardedLengthSec + kRewardedLingerSec) {
            close();
        }
    }
}

void LocalAdsClient::beginFrame(Engine& engine) {
    // Before the game's steps, so the finger or key that closes the advertisement
    // acts in the frame it arrives and nothing beneath sees it.
    if (pointerSource_) {
        PointerState state;
        // When the source has no pointer to report, a press under way is forgotten, so a later
        // release cannot close anything.
        if (pointerSource_(state)) pointer(state);
        else if (pressing_) pressing_ = false;
    } else if (!pointerFed_) {
        // Either a real pointer or a script may hold it; began and ended are then worked out by
        // comparing with the previous frame.
        const bool down = engine.input().sourceHeld(InputSource::Pointer, "Pointer") ||
                          engine.input().sourceHeld(InputSource::Script, "Pointer");
        PointerState state;
        // The position is the one render() last stored, so it comes from an earlier frame. Without
        // a valid mouse position the screen centre stands in, which is away from the close button.
        state.at = windowPointerValid_ ? windowPointer_ : engine.screenSize() * 0.5f;
        state.downAt = state.at;
        state.down = down;
        state.began = down && !wasDown_;
        state.ended = !down && wasDown_;
        wasDown_ = down;
        pointer(state);
    }
    // Runs after the pointer: if that has just closed the advertisement, nothing covers the screen
    // any more and the keys are left to the game.
    closeKeys(engine);
}

// Strictly later: an advertisement opened in frame 100 takes no input in frame 100 and its first
// in frame 101.
bool LocalAdsClient::upSinceBeforeThisFrame() const { return coversScreen() && engine_.clock().frame > full_.openedFrame; }

void LocalAdsClient::closeKeys(Engine& engine) {
    // Return on a focused "watch a video" button opens the video in this very frame;
    // the same press must not close it again.
    if (!upSinceBeforeThisFrame()) return;
    Input& in = engine.input();
    // The back key does what the close button does; Return and A are the keyboard's
    // and the pad's way to the button. A key pressed while the button still counts
    // down is swallowed: it must not reach the game either.
    static constexpr const char* kCloseKeys[] = {"Back", "Escape", "Return", "Keypad Enter", "Pad A", "Pad B"};
    bool pressed = false;
    // No early exit, so every close key arriving in this frame is consumed, even when the first
    // one is enough to close.
    for (const char* key : kCloseKeys)
        if (in.arrivingPress(key)) {
            in.consume(key);
            pressed = true;
        }
    if (pressed && closeButtonWorks()) close();
}

void LocalAdsClient::setPointer(Vec2 drawablePx, bool down) {
    // From now on beginFrame() leaves the engine's own pointer alone. Reading both would overwrite
    // wasDown_ and invent presses and releases.
    pointerFed_ = true;
    PointerState state;
    state.at = state.downAt = drawablePx;
    state.down = down;
    state.began = down && !wasDown_;
    state.ended = !down && wasDown_;
    wasDown_ = down;
    pointer(state);
}

void LocalAdsClient::pointer(const PointerState& p) {
    // A press counts on release, in the button where it began, as phone buttons do.
    if (p.began) {
        // Only a finger that lands on the advertisement presses it, not the tap on the
        // button that brought it up.
        pressing_ = upSinceBeforeThisFrame();
        // The landing point is kept apart from the release point, because both have to lie in the
        // button.
        pressedAt_ = p.downAt;
    }
    if (!p.ended || !pressing_) return;
    // Cleared before the checks, so a release during the countdown uses up its press. The
    // countdown is tested only here: a press begun while it runs still closes if released after it
    // ends.
    pressing_ = false;
    if (!coversScreen() || !closeButtonWorks()) return;
    // Laid out afresh with the same method render() uses, so the area tested is the one drawn for
    // this screen size.
    for (const OverlayItem& item : layout(engine_.screenSize()))
        if (item.kind == OverlayItem::Kind::CloseButton && inside(item, pressedAt_) && inside(item, p.at)) {
            close();
            break;
        }
}

// --- layout ----------------------------------------------------------------------------------

LocalAdsClient::OverlayItem& LocalAdsClient::addItem(OverlayItem::Kind kind, Vec2 min, Vec2 max, Color color) {
    // When the list is full, callers still get an item they can write to. It is reset on each use
    // and never joins overlay_, so the surplus is not drawn.
    static thread_local OverlayItem overflow;
    if (overlay_.size() >= kMaxOverlayItems) return overflow = OverlayItem{};
    OverlayItem& item = overlay_.emplace_back();
    item.kind = kind;
    item.min = min;
    item.max = max;
    item.color = color;
    return item;
}

void LocalAdsClient::addLabel(Vec2 min, Vec2 max, float textPx, Color color, const char* fmt, ...) {
    OverlayItem& item = addItem(OverlayItem::Kind::Label, min, max, color);
    item.textPx = textPx;
    va_list args;
    va_start(args, fmt);
    // Text longer than the item's buffer is cut off and still terminated.
    std::vsnprintf(item.text.data(), item.text.size(), fmt, args);
    va_end(args);
}

// The placer's rectangle wins if it gives one with an area. Otherwise the view's anchors are used
// as fractions of the screen, with y 0 at the top: anchors (0.5, 0.1) and (0.9, 0.6) at 1280 x 720
// give (640, 72) to (1152, 432). False means there is no area to draw in.
bool LocalAdsClient::nativeRect(const AdsNativeView& view, Vec2 screenPx, Vec2& min, Vec2& max) const {
    if (placer_ && placer_(view.object(), min, max) && max.x > min.x && max.y > min.y) return true;
    const Vec2 a = glm::clamp(view.anchorMin, Vec2(0.f), Vec2(1.f));
    const Vec2 b = glm::clamp(view.anchorMax, Vec2(0.f), Vec2(1.f));
    // Sorting the two corners lets the anchors be given in either order.
    min = glm::min(a, b) * screenPx;
    max = glm::max(a, b) * screenPx;
    return max.x > min.x && max.y > min.y;
}

// Rebuilds the list from the current state. Its order is the drawing order: banner, natives, then
// the full-screen cover with its button last, so each lies over what came before. The result
// refers to overlay_ and is overwritten by the next call.
const std::vector<LocalAdsClient::OverlayItem>& LocalAdsClient::layout(Vec2 screenPx) {
    overlay_.clear();
    if (!(screenPx.x > 0.f && screenPx.y > 0.f)) return overlay_;
    const float u = std::min(screenPx.x / kReferenceWidth, screenPx.y / kReferenceLines);
    const float w = screenPx.x, h = screenPx.y;

    if (Vec2 a, b; bannerRect(screenPx, a, b)) {
        addItem(OverlayItem::Kind::Panel, a, b, kPanel);
        addLabel(a, {a.x + 150.f * u, b.y}, 24.f * u, kBadge, "TEST AD");
        addLabel({a.x + 150.f * u, a.y}, b, 22.f * u, kText, "Banner, placement %d, %s", banner_.index, consentWord());
    }

    for (const Native& n : natives_) {
        if (!n.view || !n.view->visible() || !n.filled(now(), options_.offline)) continue;
        Vec2 a, b;
        if (!nativeRect(*n.view, screenPx, a, b)) continue;
        // A sixth of the view's height, within limits. At u = 1 a view 120 px high gets lines of
        // 20 px, while one 360 px high would get 60 and is held to 36.
        const float line = std::clamp((b.y - a.y) / 6.f, 8.f * u, 36.f * u);
        addItem(OverlayItem::Kind::Panel, a, b, kViewPanel);
        addLabel({a.x, a.y + line * 0.5f}, {b.x, a.y + line * 1.5f}, line * 0.7f, kBadge, "TEST AD");
        const float mid = (a.y + b.y) * 0.5f;
        addLabel({a.x, mid - line}, {b.x, mid + line * 0.2f}, line, kText, "Native advertisement");
        addLabel({a.x, mid + line * 0.4f}, {b.x, mid + line * 1.4f}, line * 0.65f, kFaint, "placement %d, %s", n.index,
                 consentWord());
    }

    if (coversScreen()) {
        addItem(OverlayItem::Kind::Panel, {0.f, 0.f}, {w, h}, kCover);
        const bool rewarded = full_.kind == FullScreen::Rewarded;
        addLabel({0.f, h * 0.22f}, {w, h * 0.22f + 56.f * u}, 44.f * u, kBadge,
                 rewarded ? "TEST REWARDED VIDEO" : "TEST ADVERTISEMENT");
        addLabel({0.f, h * 0.36f}, {w, h * 0.36f + 40.f * u}, 30.f * u, kText, "%s, placement %d",
                 rewarded ? "Rewarded video" : "Interstitial", full_.index);
        addLabel({0.f, h * 0.44f}, {w, h * 0.44f + 32.f * u}, 24.f * u, kFaint, "%s advertising", consentWord());
        const double shown = fullScreenSec();
        if (rewarded) {
            if (full_.granted) {
                addLabel({0.f, h * 0.58f}, {w, h * 0.58f + 48.f * u}, 36.f * u, kBadge, "Reward granted");
            } else {
                // Rounded up: 2.3 s left reads 3. The epsilon keeps a hair over 2 s from reading
                // 3, and the lower limit keeps 0 from appearing before the grant.
                const int left = std::max(1, static_cast<int>(std::ceil(kRewardedLengthSec - shown - kEpsilonSec)));
                addLabel({0.f, h * 0.58f}, {w, h * 0.58f + 48.f * u}, 36.f * u, kText, "Reward in %d s", left);
                const float bx0 = w * 0.25f, bx1 = w * 0.75f, by0 = h * 0.68f, by1 = by0 + 14.f * u;
                const float done = std::clamp(static_cast<float>(shown / kRewardedLengthSec), 0.f, 1.f);
                // The full-length back goes in first so that the filled part is drawn over it.
                addItem(OverlayItem::Kind::Bar, {bx0, by0}, {bx1, by1}, kBarBack);
                addItem(OverlayItem::Kind::Bar, {bx0, by0}, {bx0 + (bx1 - bx0) * done, by1}, kBadge);
                addLabel({0.f, h * 0.74f}, {w, h * 0.74f + 28.f * u}, 20.f * u, kFaint, "Closing now grants no reward");
            }
        }
        const float size = 72.f * u, margin = 24.f * u;
        // At 1280 x 720 this is the square from (1184, 24) to (1256, 96).
        OverlayItem& button = addItem(OverlayItem::Kind::CloseButton, {w - margin - size, margin}, {w - margin, margin + size},
                                      closeButtonWorks() ? kButton : kButtonWaiting);
        button.enabled = closeButtonWorks();
        button.textPx = 36.f * u;
        if (button.enabled) {
            std::snprintf(button.text.data(), button.text.size(), "X");
        } else {
            // Reached only by interstitials, as a rewarded video's button is enabled from the
            // start.
            const int left = std::max(1, static_cast<int>(std::ceil(kInterstitialClosableAfterSec - shown - kEpsilonSec)));
            std::snprintf(button.text.data(), button.text.size(), "%d", left);
        }
    }
    return overlay_;
}

// --- drawing ---------------------------------------------------------------------------------

namespace {

// Components are limited to 0..1 before being packed into ImGui's 32-bit colour.
ImU32 packed(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f),
                                                 std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)));
}

}  // namespace

void LocalAdsClient::render(Engine& engine) {
    ImGuiContext* ctx = ImGui::GetCurrentContext();
    // Drawing is possible only between ImGui's NewFrame and the end of its frame. Without a
    // context, or outside that span, there is nothing to draw into.
    if (!ctx || !ctx->WithinFrameScope) return;
    const ImGuiIO& io = ImGui::GetIO();
    const Vec2 screen = engine.screenSize();
    // Both sizes are used as divisors below, directly or through toDisplay.
    if (!(screen.x > 0.f && screen.y > 0.f && io.DisplaySize.x > 0.f && io.DisplaySize.y > 0.f)) return;
    // ImGui works in window units, the layout in drawable pixels (they differ on
    // high-density screens).
    const Vec2 toDisplay(io.DisplaySize.x / screen.x, io.DisplaySize.y / screen.y);
    windowPointerValid_ = ImGui::IsMousePosValid(&io.MousePos);
    // Kept in drawable pixels for the next beginFrame(). With a 1280 x 720 window on a 2560 x 1440
    // drawable, toDisplay is 0.5 and a mouse at (640, 360) is stored as (1280, 720).
    if (windowPointerValid_) windowPointer_ = Vec2(io.MousePos.x, io.MousePos.y) / toDisplay;

    // The foreground list lies above every ImGui window, so the game's own UI cannot cover an
    // advertisement.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    ImFont* font = io.FontDefault ? io.FontDefault : ImGui::GetFont();
    if (!list || !font) return;
    auto text = [&](const OverlayItem& item, ImU32 col) {
        const Vec2 a = item.min * toDisplay, b = item.max * toDisplay;
        float size = item.textPx * toDisplay.y;
        ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.f, item.text.data());
        // Shrunk to fit a narrow view rather than spilling out of it.
        const float room = (b.x - a.x) * 0.94f;
        if (extent.x > room && extent.x > 0.f) {
            // Width grows in step with size: text 188 wide at size 24 in a box 100 wide has room
            // for 94, so it is drawn at 12. It is measured again because the centring below needs
            // the new extent.
            size *= room / extent.x;
            extent = font->CalcTextSizeA(size, FLT_MAX, 0.f, item.text.data());
        }
        list->AddText(font, size, ImVec2((a.x + b.x - extent.x) * 0.5f, (a.y + b.y - extent.y) * 0.5f), col,
                      item.text.data());
    };
    for (const OverlayItem& item : layout(screen)) {
        const ImVec2 a(item.min.x * toDisplay.x, item.min.y * toDisplay.y);
        const ImVec2 b(item.max.x * toDisplay.x, item.max.y * toDisplay.y);
        switch (item.kind) {
            case OverlayItem::Kind::Panel: {
                // The cover's corners are square: nothing of the screen may show past them.
                const bool cover = item.min == Vec2(0.f) && item.max == screen;
                const float round = cover ? 0.f : 6.f * toDisplay.y;
                list->AddRectFilled(a, b, packed(item.color), round);
                list->AddRect(a, b, packed(kBadge), round, 0, 2.f);
                break;
            }
            case OverlayItem::Kind::Bar:
                list->AddRectFilled(a, b, packed(item.color));
                break;
            case OverlayItem::Kind::Label:
                text(item, packed(item.color));
                break;
            case OverlayItem::Kind::CloseButton: {
                const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
                // Only the picture is round: pointer() tests the whole square, corners included.
                list->AddCircleFilled(c, (b.x - a.x) * 0.5f, packed(item.color));
                text(item, packed(kPanel));
                break;
            }
        }
    }
}

}  // namespace bp
