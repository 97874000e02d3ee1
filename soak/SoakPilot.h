// SoakPilot: what plays the game during a soak (soak/Soak.cpp). The soak loads the
// gameplay scene for each level and free roam in turn and runs frames at the fixed
// frame duration; before every frame it asks the pilot to act. ScriptedPilot plays a
// fixed cycle of the hero's moves; the autopilot (`--pilot autopilot`) plays the
// levels to their ends. makePilot() returns a pilot for its name (`--pilot NAME`).
#pragma once

#include <memory>
#include <string>

namespace bp {

class Engine;

class SoakPilot {
public:
    virtual ~SoakPilot() = default;
    // A stint begins: the scene for `level` (1..10, or 0 for free roam) was just loaded.
    virtual void beginStint(Engine& engine, int level) = 0;
    // Before each frame; `stintSec` is the game time since the stint began, at scale 1
    // (a paused game still counts up, so the pilot can resume it).
    virtual void beforeFrame(Engine& engine, double stintSec) = 0;
    // Counters the soak prints at the end (what the pilot did, what it could not do).
    virtual std::string summary() const = 0;
};

// nullptr for a name no pilot answers to ("scripted", "autopilot").
std::unique_ptr<SoakPilot> makePilot(const std::string& name);
// The autopilot playing each level to its end and again (AutopilotSoakPilot.cpp).
std::unique_ptr<SoakPilot> makeAutopilotSoakPilot();

}  // namespace bp
