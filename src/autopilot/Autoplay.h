// Autoplay: `brightpath --autoplay N|all`. From the main menu the game starts on, the
// menus are tapped through to level N as a player taps them (MenuRoute.h), and the
// Autopilot plays it from the gameplay scene's load to its completion panel; or the ten
// levels in a row, moving on as a player does (the completion panel's next button;
// after level 8, which hides it, the main menu and the level list; after a level that
// is lost, the failure panel's skip, which a rewarded video pays for, else its retry),
// then a table of levels, outcomes and times. Level 0 is free roam, reached through the
// mode choice. Nothing here writes game state or loads a scene: the caller starts the
// game (its first scene, the store it plays on) as the game starts itself.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace bp {

class Engine;
class Prefs;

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

// The store of a player who has got as far as `options.level`: its saved unlock key
// raised to that level (never lowered). What `--autoplay N` plays on.
void prepareAutoplayStore(Prefs& prefs, const AutoplayOptions& options);

// 0: every level played was completed (free roam: wandered its time and finished an
// incident); 1: a level was failed or its time ran out, or the menus led nowhere; 2:
// the game was not at a menu to start from. Milestones and the table go to `out`,
// problems to `err`.
int runAutoplay(Engine& engine, const AutoplayOptions& options, const AutoplayFrame& frame, std::ostream& out,
                std::ostream& err);

}  // namespace bp
