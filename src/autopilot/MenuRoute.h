// MenuRoute: the way through the screens to a level as a player taps it (a small
// table: each screen and the button tapped on it) and the pilot that goes it, frame by
// frame. Whatever lies over a screen goes first: an advertisement is closed with its
// close button once that works and a rewarded video is watched to its end, and the
// panels that ask something (the privacy question, the rate-us offer, the locked-level
// notice) are answered from a table of their own. Then the screen's button, after a
// moment's reaction. A screen that is not the one the route expects (the loading
// screen, the native advertisement's wait, a scene on its way) is waited out. The
// pilot taps and reads, and writes nothing.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "autopilot/Habits.h"

namespace bp {

class Engine;
class Object;

struct MenuStep {
    std::string scene;   // the screen this step is tapped on
    std::string button;  // the button tapped there
};

// Main menu, mode choice, the level list's level.
std::vector<MenuStep> routeToMission(int level);
// Main menu, mode choice's free roam.
std::vector<MenuStep> routeToFreeRoam();

class MenuPilot {
public:
    MenuPilot(std::uint32_t seed, std::ostream* out);

    // Sets out along `route`. It is done once its last button was tapped and a level
    // is under way on the gameplay scene (loaded, no end panel up): a level chosen in
    // the list comes after its loading screen, the next one or a retry after the
    // scene's reload.
    void follow(std::vector<MenuStep> route);
    // One frame: reads the screen and taps what comes next. True once the route is done.
    bool beforeFrame(Engine& engine);
    // Real seconds since the last step was taken: a route that stops moving is lost.
    double stalledSec(const Engine& engine) const;

private:
    bool answerWhatLiesOver(Engine& engine, double realNow);
    bool tapAfterAMoment(Engine& engine, Object* button, double realNow);
    bool levelUnderWay(Engine& engine) const;

    std::ostream* out_;
    Habits habits_;
    std::vector<MenuStep> route_;
    std::size_t step_ = 0;
    const void* reactingTo_ = nullptr;
    double reactAtSec_ = 0.0;
    double lastTapSec_ = -10.0;
    double movedSec_ = 0.0;
};

}  // namespace bp
