// Timer: the mission countdown. It starts from the active level's time, shows the
// time left as "m:ss" in a UI text and fails the level once one second or less is left.
// Scene fields:
//   timeLeft   seconds left; replaced at start by the level's time. Default 300
//   stop       true once the countdown has run out (stops counting and display). Default false
//   text       UiText that shows the time. Default none
// Private, registered for scripts: minutes (whole minutes of timeLeft), seconds
// (seconds within the minute, at most 59).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace bp {

class Registry;
class UiText;

class Timer : public Component {
public:
    float timeLeft = 300.f;
    bool stop = false;
    Ref<UiText> text;

    // Restarts the countdown from `from` seconds: counts this frame at once and
    // starts the display refresh.
    void startTimer(float from);

    // The starting time of a level: the ten missions have their own, anything else 300.
    static float levelTimeSec(int level);
    // "m:ss" of whole minutes and seconds within the minute, into `out` (at least 8
    // bytes); halves of a second round away from zero.
    static void formatTime(float minutes, float seconds, char* out, int size);

    static void reflect(Registry& registry);

protected:
    void onStart() override;
    void onUpdate(float dt) override;

private:
    void countDown(float scaledDt);
    void showTime();
    Routine refreshDisplay();

    float minutes = 0.f;
    float seconds = 0.f;
    RoutineId refresh_;
    // The count itself, in double: a float loses a little of each frame it takes off,
    // 0.07 s every 100 s at 144 frames a second and less at 60. timeLeft shows it; a
    // write to timeLeft (an errand's penalty, a script) is taken up at the next count.
    double left_ = 300.0;
    float shown_ = 300.f;
};

}  // namespace bp
