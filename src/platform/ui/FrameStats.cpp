// Sections: the meter | the display (toggle, text, corner) | drawing.
#include "platform/ui/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/core/Input.h"
#include "platform/core/ScriptValues.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiPainter.h"

namespace bp {

namespace {

// The card, in pixels of a 1280 x 720 layout kept whole on the screen: three lines
// of 22 px text, about the size of the HUD's own labels, so a phone shows it as
// its body text.
constexpr float kTextPx = 22.f;
constexpr float kLineSpacing = 1.22f;
constexpr float kPadX = 12.f, kPadY = 9.f;
constexpr Vec2 kCardSize{290.f, 2.f * kPadY + 3.f * kTextPx * kLineSpacing};
constexpr float kMargin = 10.f;
constexpr float kCorner = 10.f;

constexpr Color kCard{0.03f, 0.04f, 0.07f, 0.78f};
constexpr Color kSteady{0.88f, 1.f, 0.88f, 1.f};
constexpr Color kSlow{1.f, 0.78f, 0.25f, 1.f};     // slower than 30 frames a second
constexpr Color kStalled{1.f, 0.36f, 0.3f, 1.f};   // slower than 10
constexpr Color kCounts{0.82f, 0.86f, 0.95f, 1.f};
constexpr double kSlowMs = 1000.0 / 30.0;
constexpr double kStalledMs = 100.0;

const Color& colourFor(double ms) { return ms > kStalledMs ? kStalled : ms > kSlowMs ? kSlow : kSteady; }

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// 812, 45.3K, 1.25M: a count that fits its line at any size.
void writeCount(char* out, std::size_t size, long n) {
    if (n < 10000) std::snprintf(out, size, "%ld", n);
    else if (n < 1000000) std::snprintf(out, size, "%.1fK", static_cast<double>(n) / 1e3);
    else std::snprintf(out, size, "%.2fM", static_cast<double>(n) / 1e6);
}

}  // namespace

// --- the meter ---------------------------------------------------------------------------

void FrameTimeMeter::add(double endSec, double durationSec) {
    samples_[static_cast<std::size_t>(next_)] = {endSec, std::max(0.0, durationSec)};
    next_ = (next_ + 1) % kCapacity;
    count_ = std::min(count_ + 1, kCapacity);
}

const FrameTimeMeter::Sample& FrameTimeMeter::newest(int i) const {
    return samples_[static_cast<std::size_t>((next_ - 1 - i + 2 * kCapacity) % kCapacity)];
}

double FrameTimeMeter::meanMs(double nowSec, double windowSec) const {
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < count_; ++i) {
        const Sample& s = newest(i);
        if (i > 0 && s.endSec < nowSec - windowSec) break;
        sum += s.durationSec;
        ++n;
    }
    return n ? sum / n * 1000.0 : 0.0;
}

double FrameTimeMeter::worstMs(double nowSec, double windowSec) const {
    double worst = 0.0;
    for (int i = 0; i < count_; ++i) {
        const Sample& s = newest(i);
        if (i > 0 && s.endSec < nowSec - windowSec) break;
        worst = std::max(worst, s.durationSec);
    }
    return worst * 1000.0;
}

// --- the display -------------------------------------------------------------------------

FrameStats::FrameStats() : clock_(&steadySeconds) {}

FrameStats::~FrameStats() {
    if (!engine_) return;
    engine_->scriptValues().remove("frameStats.shown");
    engine_->scriptValues().remove("frameStats.text");
    engine_->scriptValues().remove("frameStats.drawCalls");
    engine_->scriptValues().remove("frameStats.triangles");
}

void FrameStats::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    text_[0] = '\0';
    // The numbers come at once, not a quarter of a second later.
    nextRefreshSec_ = 0.0;
}

void FrameStats::publish(Engine& engine) {
    engine_ = &engine;
    ui_ = engine.system<UiSystem>();
    engine.scriptValues().add("frameStats.shown", [this](std::string_view, Value& out, std::string&) {
        out = Value(shown_);
        return true;
    });
    engine.scriptValues().add("frameStats.text", [this](std::string_view, Value& out, std::string&) {
        out = Value(std::string(text()));
        return true;
    });
    // The renderer's counts of the last frame drawn, whether the card is up or not.
    engine.scriptValues().add("frameStats.drawCalls", [this](std::string_view, Value& out, std::string&) {
        out = Value(counts_ ? counts_().drawCalls : 0);
        return true;
    });
    engine.scriptValues().add("frameStats.triangles", [this](std::string_view, Value& out, std::string&) {
        out = Value(static_cast<std::int64_t>(counts_ ? counts_().triangles : 0));
        return true;
    });
}

void FrameStats::beginFrame(Engine& engine) {
    if (!engine_) publish(engine);
    const double now = clock_();
    if (started_) meter_.add(now, now - lastFrameSec_);
    started_ = true;
    lastFrameSec_ = now;

    // The keys of this frame are in once the input system has been asked (it answers
    // once per frame, whoever asks first); the toggle works under panels and
    // advertisements too, whose capture the edge reads do not see past.
    if (auto* input = engine.system<InputSystem>()) input->update(engine);
    if (engine.input().arrivingPress(kToggleKey)) setShown(!shown_);
    if (shown_ && now >= nextRefreshSec_) refresh(engine, now);
}

void FrameStats::refresh(Engine& engine, double now) {
    nextRefreshSec_ = now + kRefreshSec;
    const RenderCounts counts = counts_ ? counts_() : RenderCounts{};
    char triangles[24];
    writeCount(triangles, sizeof triangles, counts.triangles);
    if (meter_.count() == 0) {
        std::snprintf(text_.data(), text_.size(), "-- ms  -- fps\nworst -- ms\n%d draws  %s tris", counts.drawCalls, triangles);
        shownMeanMs_ = shownWorstMs_ = 0.0;
    } else {
        shownMeanMs_ = meter_.meanMs(now, kMeanWindowSec);
        shownWorstMs_ = meter_.worstMs(now, kWorstWindowSec);
        const double fps = shownMeanMs_ > 0.0 ? 1000.0 / shownMeanMs_ : 0.0;
        std::snprintf(text_.data(), text_.size(), "%.1f ms  %.*f fps\nworst %.1f ms\n%d draws  %s tris", shownMeanMs_,
                      fps < 10.0 ? 1 : 0, fps, shownWorstMs_, counts.drawCalls, triangles);
    }
    place(engine);
}

// Where the card may stand: the four corners first, then along the edges in eighths
// of their free length, so a screen with something in every corner still finds a gap.
int FrameStats::spots(Vec2 screen, Vec2 size, float margin, std::array<Vec2, kSpots>& out) {
    const float left = margin, right = screen.x - margin - size.x;
    const float top = margin, bottom = screen.y - margin - size.y;
    int n = 0;
    for (const Vec2 corner : {Vec2(left, top), Vec2(right, top), Vec2(left, bottom), Vec2(right, bottom)}) out[n++] = corner;
    for (int k = 1; k < 8; ++k) {
        const float y = top + (bottom - top) * static_cast<float>(k) / 8.f;
        const float x = left + (right - left) * static_cast<float>(k) / 8.f;
        out[n++] = {left, y};
        out[n++] = {right, y};
        out[n++] = {x, top};
        out[n++] = {x, bottom};
    }
    return n;
}

// The spot that hides least of what the player presses or reads; the one it stands
// in keeps it on a tie, so it does not hop between equally good ones.
void FrameStats::place(Engine& engine) {
    const Vec2 screen = engine.screenSize();
    const float u = std::min(screen.x / 1280.f, screen.y / 720.f);
    const Vec2 size = kCardSize * u;
    std::array<Vec2, kSpots> at{};
    const int count = spots(screen, size, kMargin * u, at);
    UiScreenRect keep;
    const bool keepClear = keepClear_ && keepClear_(keep);
    auto covered = [&](int i) {
        const UiScreenRect r{at[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(i)] + size};
        float area = ui_ ? ui_->coveredArea(r) : 0.f;
        const Vec2 lo = glm::max(r.min, keep.min), hi = glm::min(r.max, keep.max);
        if (keepClear && hi.x > lo.x && hi.y > lo.y) area += 4.f * (hi.x - lo.x) * (hi.y - lo.y);
        return area;
    };
    int best = std::clamp(spot_, 0, count - 1);
    float bestArea = covered(best);
    for (int i = 0; i < count && bestArea > 0.f; ++i) {
        const float a = covered(i);
        if (a < bestArea) {
            best = i;
            bestArea = a;
        }
    }
    spot_ = best;
    rect_ = {at[static_cast<std::size_t>(best)], at[static_cast<std::size_t>(best)] + size};
}

// --- drawing -----------------------------------------------------------------------------

void FrameStats::render(Engine& engine) {
    if (!shown_ || text_[0] == '\0') return;
    UiPainter painter;
    if (!painter.begin(engine.screenSize(), true)) return;
    const Vec2 screen = engine.screenSize();
    const float u = std::min(screen.x / 1280.f, screen.y / 720.f);
    painter.sprite(UiSprite::Rounded, rect_.min, rect_.max, kCard, 0.f, kCorner * u, 0.f);
    const Color* colours[] = {&colourFor(shownMeanMs_), &colourFor(shownWorstMs_), &kCounts};
    const float line = kTextPx * kLineSpacing * u;
    std::string_view rest = text();
    Vec2 at = rect_.min + Vec2(kPadX, kPadY) * u;
    for (const Color* colour : colours) {
        const std::size_t cut = rest.find('\n');
        const std::string_view one = rest.substr(0, cut);
        painter.text(one, at, Vec2(rect_.max.x - kPadX * u, at.y + line), kTextPx * u, *colour, TextAlign::Left,
                     TextVAlign::Middle, false, 1.f);
        at.y += line;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
}

}  // namespace bp
