// FrameStats: the frame-time display, so a player or a tester can say how fast the
// game runs without a profiler. F3 turns it on and off in any scene (also under a
// panel or an advertisement); `--show-fps` starts with it on.
//
// It shows, in a small dark card in a corner of the screen:
//   16.7 ms  60 fps        the mean frame time over the last half second, and the
//                          rate that mean makes
//   worst 33.4 ms          the longest frame of the last second
//   212 draws  1.25M tris  the graphics draw calls and triangles of the last frame
// The first two lines turn amber past a 30 fps frame and red past a 10 fps one.
//
// A frame's time is the real time between the starts of two frames, everything
// included (logic, drawing, waiting for the screen), measured with a steady clock
// the app can replace (tests run frames at a fixed step and feed the clock). The
// numbers are redrawn four times a second so they can be read; the worst is never
// missed, as it is taken over the whole second whenever the text is made.
//
// It stands in the corner (or, when every corner is taken, the place along an edge)
// that covers least of what the player presses or reads (the UI system's buttons,
// sticks and texts, and a banner advertisement), so it moves out of the way when a
// screen puts a button where it stood. It is drawn over everything, test advertisements too, and
// catches no finger.
//
// Scripts read "frameStats.shown", "frameStats.text" (what the card says now) and
// "frameStats.drawCalls" and "frameStats.triangles" (the last frame's, card or not).
// A steady frame with the display on allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/ui/UiSystem.h"

namespace bp {

// Frame durations with the time each frame ended, the last kCapacity of them
// (more than a second's worth at any rate the game runs at in a window).
class FrameTimeMeter {
public:
    static constexpr int kCapacity = 1024;

    void add(double endSec, double durationSec);
    void clear() { count_ = 0; }
    int count() const { return count_; }
    // Over the frames that ended within `windowSec` before `nowSec`, the last one
    // always included (a single ten-second frame is still a ten-second mean). 0 with
    // no frame at all.
    double meanMs(double nowSec, double windowSec) const;
    double worstMs(double nowSec, double windowSec) const;

private:
    struct Sample {
        double endSec = 0.0;
        double durationSec = 0.0;
    };
    // The i-th newest (0 the last one).
    const Sample& newest(int i) const;

    std::array<Sample, kCapacity> samples_{};
    int next_ = 0;
    int count_ = 0;
};

class FrameStats : public EngineSystem {
public:
    static constexpr double kMeanWindowSec = 0.5;
    static constexpr double kWorstWindowSec = 1.0;
    static constexpr double kRefreshSec = 0.25;
    static constexpr const char* kToggleKey = "F3";

    struct RenderCounts {
        int drawCalls = 0;
        long triangles = 0;
    };
    // Seconds on a steady clock.
    using Clock = std::function<double()>;
    // What the renderer submitted in the last frame drawn.
    using CountsSource = std::function<RenderCounts()>;
    // Something drawn outside the UI that the card should not hide (an advertising
    // banner): true with its rectangle, drawable pixels, y down.
    using KeepClear = std::function<bool(UiScreenRect& r)>;

    FrameStats();
    ~FrameStats() override;

    void setShown(bool shown);
    bool shown() const { return shown_; }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setCountsSource(CountsSource source) { counts_ = std::move(source); }
    void setKeepClear(KeepClear keepClear) { keepClear_ = std::move(keepClear); }

    // What the card says (empty while it is hidden).
    std::string_view text() const { return std::string_view(text_.data()); }
    // Where the card stands now, drawable pixels, y down.
    const UiScreenRect& placement() const { return rect_; }
    const FrameTimeMeter& meter() const { return meter_; }

    void beginFrame(Engine& engine) override;
    void render(Engine& engine) override;

private:
    void publish(Engine& engine);
    void refresh(Engine& engine, double now);
    void place(Engine& engine);
    static constexpr int kSpots = 4 + 4 * 7;
    static int spots(Vec2 screen, Vec2 size, float margin, std::array<Vec2, kSpots>& out);

    Clock clock_;
    CountsSource counts_;
    KeepClear keepClear_;
    FrameTimeMeter meter_;
    Engine* engine_ = nullptr;  // where the script values are published
    UiSystem* ui_ = nullptr;
    bool shown_ = false;
    bool started_ = false;     // a frame was seen, so the next one has a duration
    double lastFrameSec_ = 0.0;
    double nextRefreshSec_ = 0.0;
    double shownMeanMs_ = 0.0;  // what the text says, for its colour
    double shownWorstMs_ = 0.0;
    std::array<char, 96> text_{};
    UiScreenRect rect_;
    int spot_ = 0;
};

}  // namespace bp
