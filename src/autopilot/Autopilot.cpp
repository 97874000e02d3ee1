/*
 * Runs the bot's frame loop: perceive() fills a Sight, the planner turns it into a Plan, and
 * Inputs plays that plan on the engine's controls. begin() must come first for each level, then
 * beforeFrame() ahead of each engine frame until outcome() leaves Playing. The planner owns the
 * ending, and the outcome and fail reason are read from it.
 */
#include "autopilot/Autopilot.h"

#include "autopilot/Inputs.h"
#include "autopilot/Perception.h"
#include "autopilot/Plan.h"
#include "platform/core/Engine.h"

namespace bp {

const char* outcomeName(Autopilot::Outcome outcome) {
    switch (outcome) {
        case Autopilot::Outcome::Playing: return "playing";
        case Autopilot::Outcome::Complete: return "complete";
        case Autopilot::Outcome::Failed: return "failed";
        case Autopilot::Outcome::TimeUp: return "time up";
    }
    return "?";
}

struct Autopilot::State {
    State(std::uint32_t seed, std::ostream* out) : diary(out), planner(seed, diary) {}

    // Must stay above planner: members are built in declaration order, and planner's constructor
    // is handed this diary.
    Diary diary;
    Planner planner;
    Inputs inputs;
    Sight sight;
    int level = 0;
    double startSec = 0.0;
    // Negative means the level has not ended; begin() restores that for a replay.
    double endSec = -1.0;
};

Autopilot::Autopilot(std::uint32_t seed, std::ostream* milestones) : s_(std::make_unique<State>(seed, milestones)) {}

// Defined here because unique_ptr can only delete State where it is a complete type.
Autopilot::~Autopilot() = default;

void Autopilot::begin(Engine& engine, int level) {
    State& s = *s_;
    s.level = level;
    s.startSec = engine.clock().now;
    s.endSec = -1.0;
    s.diary.begin(s.startSec);
    s.planner.begin(level);
    // Centres the axes and lets go of held buttons, so nothing carries over from an earlier play.
    s.inputs.release(engine);
}

// What the screen shows, what to do about it, and the inputs that do it.
void Autopilot::beforeFrame(Engine& engine, float dt) {
    State& s = *s_;
    // After an ending the controls are left alone, free for whatever taps the menus next.
    if (s.planner.ending() != Planner::Ending::None) return;
    perceive(engine, s.level, s.sight);
    const Plan plan = s.planner.next(s.sight, engine.clock().now, engine.clock().unscaledNow);
    if (plan.phase == Phase::Over) {
        s.endSec = engine.clock().now;
        s.inputs.release(engine);
        return;
    }
    s.inputs.carryOut(engine, plan, s.sight, dt, engine.clock().unscaledNow);
}

Autopilot::Outcome Autopilot::outcome() const {
    switch (s_->planner.ending()) {
        case Planner::Ending::None: return Outcome::Playing;
        case Planner::Ending::Complete: return Outcome::Complete;
        case Planner::Ending::Failed: return Outcome::Failed;
        case Planner::Ending::TimeUp: return Outcome::TimeUp;
    }
    return Outcome::Playing;
}

const std::string& Autopilot::failReason() const { return s_->planner.failReason(); }

double Autopilot::levelSec() const { return s_->endSec >= 0.0 ? s_->endSec - s_->startSec : 0.0; }

Autopilot::Counts Autopilot::counts() const {
    Counts c = s_->planner.counts();
    // Inputs keeps the tap tally, which begin() does not reset.
    c.taps = s_->inputs.taps();
    return c;
}

}  // namespace bp
