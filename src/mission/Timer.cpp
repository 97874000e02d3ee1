#include "mission/Timer.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiText.h"
#include "state/GameConstants.h"

namespace bp {

namespace {
// The display refresh runs on game time, so a pause holds it.
constexpr float kDisplayPeriodSec = 0.2f;
// Below this much time the mission is lost, one second before the clock shows zero.
constexpr float kFailAtSec = 1.f;
}  // namespace

float Timer::levelTimeSec(int level) {
    // Tuned per mission: the hospital runs are short, the rooftop and escort ones long.
    static constexpr float kByLevel[] = {240.f, 150.f, 120.f, 260.f, 160.f, 160.f, 220.f, 140.f, 300.f, 300.f};
    if (level >= 1 && level <= 10) return kByLevel[level - 1];
    return 300.f;
}

void Timer::formatTime(float minutesWhole, float secondsInMinute, char* out, int size) {
    // lround takes halves away from zero, as the clock face wants.
    const long m = std::lround(minutesWhole);
    const long s = std::lround(secondsInMinute);
    std::snprintf(out, static_cast<std::size_t>(size), "%ld:%02ld", m, s);
}

void Timer::onStart() { startTimer(levelTimeSec(GameConstants::activeLevel)); }

void Timer::startTimer(float from) {
    stop = false;
    timeLeft = from;
    left_ = from;
    shown_ = from;
    // The frame that starts the countdown counts too, so level 3 first shows 1:59.
    countDown(engine().clock().deltaTime);
    // A restart keeps one refresh, not one per start.
    if (refresh_) stopRoutine(refresh_);
    refresh_ = startRoutine(refreshDisplay());
}

void Timer::onUpdate(float dt) { countDown(dt); }

void Timer::countDown(float scaledDt) {
    if (stop) return;
    if (timeLeft != shown_) left_ = timeLeft;
    left_ -= scaledDt;
    timeLeft = shown_ = static_cast<float>(left_);
    minutes = std::floor(timeLeft / 60.f);
    seconds = std::fmod(timeLeft, 60.f);  // keeps the sign of timeLeft
    // 119.7 s must read 1:59, never 1:60.
    if (seconds > 59.f) seconds = 59.f;
    if (minutes < 0.f) {
        stop = true;
        minutes = 0.f;
        seconds = 0.f;
    }
    showTime();
    if (timeLeft <= kFailAtSec) GameConstants::failLevel(FailReason::TimeUp);
}

void Timer::showTime() {
    if (!text) return;
    // Short enough for the string's inline buffer, so a steady frame keeps the
    // contract of platform/core/Engine.h.
    char buf[24];
    formatTime(minutes, seconds, buf, sizeof buf);
    text->text.assign(buf);
}

Routine Timer::refreshDisplay() {
    while (!stop) {
        showTime();
        co_await waitSeconds(kDisplayPeriodSec);
    }
}

void Timer::reflect(Registry& registry) {
    registry.add<Timer>("Timer")
        .field("timeLeft", &Timer::timeLeft)
        .field("stop", &Timer::stop)
        .field("minutes", &Timer::minutes)
        .field("seconds", &Timer::seconds)
        .field("text", &Timer::text)
        .op("startTimer", &Timer::startTimer);
}

}  // namespace bp
