// Autoplay: `brightpath --autoplay N|all`. Plays level N with the Autopilot from the
// gameplay scene's load to its completion panel, or the ten levels in a row from a
// fresh store, moving on through the panels' buttons and the menus as a player does
// (the completion panel's next button; after level 8, which hides it, the main menu
// and the level list; after a level that is lost, the failure panel's skip, which a
// rewarded video pays for), then prints a table of levels, outcomes and times.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace bp {

class Engine;

struct AutoplayOptions {
    int level = 1;    // 1..10, or 0 for free roam
    bool all = false;
    std::uint32_t seed = 1;
    // Frames a second of game time, and whether each frame's length varies (between
    // half and twice 1/fps, drawn from the seed).
    double fps = 60.0;
    bool frameJitter = false;
    // Free roam has no end of its own: the game seconds it wanders for.
    double wanderSec = 600.0;
};

// Runs one frame of the game at the given duration (the app's window or headless pump).
using AutoplayFrame = std::function<void(float dt)>;

// 0: every level played was completed (free roam: wandered its time); 1: a level was failed or its time ran out; 2: the gameplay scene could not be
// loaded. Milestones and the table go to `out`, problems to `err`.
int runAutoplay(Engine& engine, const AutoplayOptions& options, const AutoplayFrame& frame, std::ostream& out,
                std::ostream& err);

}  // namespace bp
