// Autopilot: a bot that plays the gameplay scene through the player's own inputs.
// Each frame, before the engine runs it, it reads what a player would see (the
// direction arrow's target, the level's live enemies, which panel or dialog is up,
// the hero, the camera, the navigation mesh: Perception.h), decides what to do next
// (a plan with named phases: Plan.h) and carries it out with the joystick and look
// axes, the virtual buttons and taps on the HUD and the panels (Inputs.h). It never
// calls a game operation and never writes a position or a field.
//
// On foot it follows a path over the navigation mesh; a goal on another island (a
// roof), far away or not reachable on foot, or a walk that stops making progress, is
// flown to: take off, climb over what stands between, cruise, drop onto the goal.
// Fights: face the nearest live enemy, throw the shield from range, punch in reach.
// Level 0 (free roam) follows the arrow to the incidents round the town (fighting
// whoever of them comes at the hero, waiting by an errand while it runs) and wanders
// between far points drawn from the seed once none is left. At the wheel (level 9: the
// hero in the seat of a car tagged "playerCar" with its PlayerCarDriver) it drives the
// path with the pedal and the steering axis, slows for bends, swerves round what
// stands in the lane and backs off when held up.
//
// The seed varies its own choices (Habits.h): reaction delays of 150 to 400 ms,
// which way round it goes first, small offsets in its aim points, how high it cruises.
//
// Milestones (one line each: game seconds since the level began, what happened) go
// to the stream given, when there is one. With BP_AUTOPILOT_TRACE set in the
// environment it adds, twice a second, where it is, where it is going and how, which
// is what tells a level's maker where the bot gets stuck.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "autopilot/PlayCounts.h"

namespace bp {

class Engine;

class Autopilot {
public:
    enum class Outcome { Playing, Complete, Failed, TimeUp };

    explicit Autopilot(std::uint32_t seed, std::ostream* milestones = nullptr);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // The gameplay scene for `level` (1..10, 0 free roam) was just loaded.
    void begin(Engine& engine, int level);
    // Reads the frame to come, of `dt` seconds, and sets the inputs for it.
    void beforeFrame(Engine& engine, float dt);

    Outcome outcome() const;
    // Game seconds since begin(); stops at the end of the level.
    double levelSec() const;
    // Why the level failed, as the failure panel says it ("" when it did not).
    const std::string& failReason() const;

    // What the bot did, for summaries.
    using Counts = PlayCounts;
    Counts counts() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};

const char* outcomeName(Autopilot::Outcome outcome);

}  // namespace bp
